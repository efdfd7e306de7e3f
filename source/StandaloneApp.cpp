#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "StandaloneSettings.h"

/** The standalone application. It does what the framework's own juce::StandaloneFilterApp does,
    and it passes the settings file through StandaloneSettings before juce::PropertiesFile reads it.
*/
class QelmStandaloneApp : public juce::JUCEApplication
{
public:
    QelmStandaloneApp() = default;

    const juce::String getApplicationName() override           { return juce::CharPointer_UTF8 (JucePlugin_Name); }
    const juce::String getApplicationVersion() override        { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override                 { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        const auto options = StandaloneSettings::getOptions (getApplicationName());
        settings = StandaloneSettings::open (options.getDefaultFile(), options);

        const auto background = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
        mainWindow = std::make_unique<juce::StandaloneFilterWindow> (getApplicationName(), background,
                                                                     settings.get(), false);

       #if JUCE_STANDALONE_FILTER_WINDOW_USE_KIOSK_MODE
        juce::Desktop::getInstance().setKioskModeComponent (mainWindow.get(), false);
       #endif

        mainWindow->setVisible (true);
    }

    void shutdown() override
    {
        // The window writes its place into the settings as it closes; a settings file then saves
        // what changed as it is destroyed (~PropertiesFile).
        mainWindow = nullptr;
        settings = nullptr;
    }

    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        // A dialog still open gets a moment to close before the request is repeated.
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, []
            {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        }
        else
        {
            quit();
        }
    }

private:
    std::unique_ptr<juce::PropertySet> settings;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QelmStandaloneApp)
};

START_JUCE_APPLICATION (QelmStandaloneApp)
