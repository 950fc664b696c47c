// The ten side buttons: their table, the per-frame click handling and their highlights.
//
// The viewer loop calls buttonStep first of the controls each frame, drawButtons after the background.
#pragma once

constexpr int ButtonQuit = 1;
constexpr int ButtonCharts = 2;
constexpr int ButtonArticles = 3;
constexpr int ButtonRules = 4;
constexpr int ButtonHelp = 5;
constexpr int ButtonMute = 6;
constexpr int ButtonMusic1 = 7; // MUSIC 1..4 are buttons 7..10
constexpr int ButtonCount = 10;

// The XM tune a MUSIC button plays: MUSIC 1..4 play tunes 1..4.
constexpr int tuneOfButton(int button) { return button - ButtonMusic1 + 1; }

// Which of its two menus the central menu shows.
enum class MenuMode { Charts = 1, Articles = 2 };

struct SideButton {
    bool selected = false;
    int hoverGlow = 0; // 0..125
};

struct ButtonState {
    SideButton buttons[ButtonCount + 1]; // 1..10
    MenuMode menuMode = MenuMode::Articles;
    bool quitRequested = false; // QUIT was clicked; the viewer loop ends at its next test
};

extern ButtonState buttonState;

// Start-up: reads the button table from its place in the program data: the selected flags and
// glows here, the rectangles into the Grunge and Carbon skin layouts.
void initButtons();

// Strict hit test of button i's rectangle for the current skin.
bool insideButton(int i, int px, int py);

// F1/F2 skin keys and clicks on the side buttons.
void buttonStep();
// Highlights of all ten buttons; sets the pointer look.
void drawButtons();

// The one record of MUTE: the button's selected flag (the music only stops and restarts).
inline bool muteSelected() { return buttonState.buttons[ButtonMute].selected; }
