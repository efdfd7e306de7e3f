/*******************************************************************************
 BEGIN_JUCE_MODULE_DECLARATION

  ID:                 QN_Components
  vendor:             Quarnel
  version:            1.0.1
  name:               Quarnel interface kit
  description:        Parameter types, filters, colour themes, preferences and interface
                      components shared by Quarnel plug-ins.
  website:            https://quarnel.com
  license:            Proprietary
  minimumCppStandard: 17

  dependencies:       juce_audio_processors juce_gui_basics juce_gui_extra

 END_JUCE_MODULE_DECLARATION
*******************************************************************************/

#pragma once
#define QN_COMPONENTS_H_INCLUDED

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include "xml/QN_XmlGuard.h"
#include "xml/QN_Base64Size.h"
#include "params/QN_MetaParameter.h"
#include "params/QN_LogNormRange.h"
#include "params/QN_ParamTypes.h"
#include "dsp/QN_BasicFilters.h"
#include "themes/QN_ThemeManager.h"
#include "gui/QN_Fonts.h"
#include "gui/QN_Layout.h"
#include "gui/QN_PathData.h"
#include "prefs/QN_RegularFile.h"
#include "prefs/QN_PreferencesFileFormat.h"
#include "prefs/QN_PreferencesWriter.h"
#include "prefs/QN_PreferencesManager.h"
#include "gui/QN_OverlayPanel.h"
#include "gui/QN_SimplePathButtonLook.h"
#include "gui/QN_SimpleDropdownLook.h"
#include "gui/QN_MakerSite.h"
#include "gui/QN_StoredColour.h"
#include "gui/QN_ColourEditor.h"
#include "gui/QN_CustomThemeMenu.h"
#include "gui/QN_QNLogo.h"
