// The kit's XML guard, compiled here on its own: the host takes nothing else of the plug-in's
// code, so that it meets the bundles exactly as another host would.
#include <juce_core/juce_core.h>

#include <QN_Components/xml/QN_XmlGuard.h>
#include <QN_Components/xml/QN_XmlCursor.h>
#include <QN_Components/xml/QN_XmlGuard.cpp>
