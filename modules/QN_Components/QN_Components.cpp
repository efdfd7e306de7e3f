#ifdef QN_COMPONENTS_H_INCLUDED
 /* When you add this cpp file to your project, you mustn't include it in a file where you've
    already included any other headers - just put it inside a file on its own, possibly with your config
    flags preceding it, but don't include anything else. That would cause problems. */
 #error "Incorrect use of JUCE cpp file"
#endif

#include "QN_Components.h"

#include "xml/QN_XmlCursor.h"
#include "xml/QN_XmlGuard.cpp"
#include "params/QN_ParamTypes.cpp"
#include "dsp/QN_BasicFilters.cpp"
#include "themes/QN_ThemeManager.cpp"
#include "prefs/QN_RegularFile.cpp"
#include "prefs/QN_PreferencesFileFormat.cpp"
#include "prefs/QN_PreferencesWriter.cpp"
#include "prefs/QN_PreferencesManager.cpp"
#include "gui/QN_OverlayPanel.cpp"
#include "gui/QN_SimplePathButtonLook.cpp"
#include "gui/QN_SimpleDropdownLook.cpp"
#include "gui/QN_StoredColour.cpp"
#include "gui/QN_ColourEditor.cpp"
#include "gui/QN_CustomThemeMenu.cpp"
#include "gui/QN_QNLogo.cpp"
