#pragma once
// QX_ADM's main window over an AgencyFixture, wired as the program's main
// wires it, for the desk's GUI tests.
#include "agency_fixture.h"

#include "agency/agency_main.h"
#include "agency/ui/main_window.h"
#include "core/sound_player.h"
#include "core/system_clock_setter.h"

#include <QTest>

class SilentPlayer : public qx::SoundPlayer {
public:
    void play(int) override {}
};

struct AgencyDeskWindow {
    explicit AgencyDeskWindow(AgencyFixture &f)
        : sounds(player, f.context.userSet),
          main(f.session(), f.context.requests, f.web, clockSetter, sounds, f.settings(), f.confirmer),
          window(main, f.context)
    {
    }

    // Shows the window with the board loaded, as after the login's start-up
    // load (whose window is the login's business, not the desk's).
    [[nodiscard]] bool showLoaded()
    {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        main.Proc_Initialization();
        main.initializationTimer().stop();
        main.tmr_InitializationTimer();
        return true;
    }

    SilentPlayer player;
    qx::NoClockSetter clockSetter;
    qx::ProgramSounds sounds;
    qx::agency::AgencyMain main;
    qx::agency::Tfrm_Main window;
};
