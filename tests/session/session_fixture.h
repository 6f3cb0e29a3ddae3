// A sim machine with the product installed as its installer leaves it, for
// screen-saver runs through the real WinMain, with a knob for each fault.
//
//   SessionFixture machine;                    // installed, DirectX 7, "divx"
//   machine.removeMediaFile("screen1.dat");   // a fault
//   machine.sim.events.at(5, SimEvents::key('Q'));
//   EXPECT_EQ(machine.run(), 255);
//
// Every run is watched: one still going long after its script has ended
// fails the test and is ended by a key (then aborted).
#pragma once

#include <windows.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sim/sim_machine.h"
#include "support/saver_machine.h"
#include "resources/product.h"

class SessionFixture {
public:
    static constexpr const char* settingsKey = product::settingsKey;
    static constexpr const char* mediaPath = product::mediaFolder;
    static constexpr int videoFrames = 12;  // of the numbered video track

    // Installs the product with a numbered video of videoFrames frames and a
    // sound track; "System timeout" 600 s, "Sound volume" 8000, "Wait time" 10.
    SessionFixture();

    SaverMachine sim;

    // Runs "C:\WINDOWS\Mireval 2.scr" with the switches; the process's exit
    // code (-1 shows as 255).
    int run(const std::string& switches = "/s");

    // --- Faults ------------------------------------------------------------------
    void removeSetting(const char* name);
    // As an uninstall leaves the key: only "Version" = "-1".
    void leaveUninstalledSettings();
    void removeMediaFile(const char* name);
    // screen0.dat made by the media generator's "numbered" kind with these options.
    void replaceVideo(const std::string& numberedOptions);
    // The media file `name` replaced by what the generator makes from
    // `generatorArgs` ("novideo", "numbered --frames 3", ...).
    void replaceMediaFile(const char* name, const std::string& generatorArgs);
    void renameMediaFile(const char* from, const char* to);
    void installDirectX6();
    void removeVideoCodec();
    // The class "ScrClass" already registered, so the saver's own fails.
    void takeSaverClass();
    // The display offers no 800 x 600 mode at any depth.
    void removeSaverDisplayMode();

    // --- What the run left ---------------------------------------------------------
    // The names the two tracks have in the media folder (the menu's pictures left out).
    std::set<std::string> mediaFiles() const;
    // The number each presented frame shows, in order (-1: unreadable).
    std::vector<int> shownFrameNumbers() const;
    // Whether the run registered the saver's window class (it does right
    // before it creates its window).
    bool saverClassRegistered();
    std::vector<std::string> messageTexts() const;

    std::string mediaHostFolder() const;

private:
    void installSettings();
    void installMedia();
    void watchTheRun();

    bool endedByWatch_ = false;
};

// The texts the session can show.
namespace sessionMessages {
inline constexpr char caption[] = "\"Mireval 2\" Screensaver v2.1  error";
inline constexpr char settings[] = "Cannot read settings from registry, try to reinstall the Screensaver";
inline constexpr char uninstalled[] =
    "Screensaver was uninstalled. It will be deleted from the list of screensavers after reboot.";
inline constexpr char window[] = "Cannot create application window, try to restart Windows and try again";
inline constexpr char media[] = "Screensaver media files not found, try to reinstall it";
}  // namespace sessionMessages
