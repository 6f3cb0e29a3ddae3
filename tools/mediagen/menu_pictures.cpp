// The menu's pictures: the menu bar with its highlighted variants, the help,
// about and authors panels, the two slider fills and the logo mark, each a
// 32-bit TGA with soft edges in its alpha channel. Every picture of a group
// shares the group's origin on the 800 x 600 screen, and every control is
// drawn where the saver's layout table puts its hot rectangle (given below
// in screen coordinates and turned into picture coordinates). Nothing drawn
// touches a label, every panel closes with the same button, and every
// panel's visible body is centred over the menu bar.
#include <cmath>
#include <string>

#include "mediagen/kinds.h"
#include "mediagen/menu_canvas.h"

namespace mediagen {

namespace {

struct Box {
    double left, top, right, bottom;
};

// A screen rectangle in the coordinates of a picture drawn at (ox, oy).
Box local(Box screen, double ox, double oy) {
    return {screen.left - ox, screen.top - oy, screen.right - ox, screen.bottom - oy};
}

double centreX(Box box) { return (box.left + box.right) / 2; }
double centreY(Box box) { return (box.top + box.bottom) / 2; }

const Colour panelTop{0.10, 0.15, 0.27, 0.90};
const Colour panelBottom{0.04, 0.06, 0.13, 0.92};
const Colour border{0.55, 0.78, 0.95, 0.85};
const Colour textColour{0.92, 0.95, 1.0, 1.0};
const Colour dimText{0.70, 0.78, 0.88, 1.0};
const Colour linkColour{0.55, 0.82, 1.0, 1.0};
const Colour highlight{1.0, 0.84, 0.42, 1.0};
const Colour groove{0.0, 0.02, 0.06, 0.85};
const Colour buttonFace{0.16, 0.26, 0.42, 0.95};
const Colour buttonLit{0.28, 0.42, 0.62, 1.0};

// A panel's frame over `body` (its visible extent, the shadow rim included).
void panel(MenuCanvas& canvas, Box body) {
    canvas.roundRect(body.left, body.top, body.right, body.bottom, 18, Colour{0, 0, 0, 0.35});  // a soft shadow rim
    canvas.roundRectGradient(body.left + 2, body.top + 2, body.right - 2, body.bottom - 2, 16, panelTop, panelBottom);
    canvas.roundOutline(body.left + 2, body.top + 2, body.right - 2, body.bottom - 2, 16, 1.5, border);
}

void panel(MenuCanvas& canvas) { panel(canvas, {0, 0, double(canvas.width()), double(canvas.height())}); }

// The one close button of every panel: a round button of one size with a
// cross, centred on the hot rectangle (which differs from panel to panel).
void closeButton(MenuCanvas& canvas, Box hot) {
    const double cx = (hot.left + hot.right) / 2, cy = (hot.top + hot.bottom) / 2;
    canvas.disc(cx, cy, 8, buttonFace);
    canvas.ring(cx, cy, 8, 1.2, border);
    const double r = 3.2;
    canvas.line(cx - r, cy - r, cx + r, cy + r, 1.6, textColour);
    canvas.line(cx - r, cy + r, cx + r, cy - r, 1.6, textColour);
}

// A link: its text on the hot rectangle's baseline, underlined when lit.
void link(MenuCanvas& canvas, Box hot, const std::string& text, bool lit) {
    const double size = 12;
    const double baseline = hot.bottom - 2;
    const Colour& colour = lit ? highlight : linkColour;
    const double width = canvas.text(text, hot.left + 2, baseline, size, lit, colour);
    if (lit) canvas.line(hot.left + 2, baseline + 1.5, hot.left + 2 + width, baseline + 1.5, 1, colour);
}

// The logo mark, 72 x 72 with its top-left corner at (x, y), for the logo
// picture and the panels' brand plate: a night-blue tile with an aurora's
// green band across it, an M of rounded strokes over the band and a small
// gold 2, the video's own motif. The tile is glass, half see-through, as a
// corner mark over moving pictures is.
void logoMark(MenuCanvas& canvas, double x, double y) {
    canvas.roundRect(x + 2, y + 3, x + 70, y + 71, 15, Colour{0, 0, 0, 0.2});  // shadow
    canvas.roundRectGradient(x + 2, y + 1, x + 70, y + 69, 15, Colour{0.07, 0.16, 0.33, 0.5},
                             Colour{0.02, 0.05, 0.12, 0.5});
    for (int band = 0; band < 3; ++band) {
        const Colour glow{0.25 + 0.15 * band, 0.95, 0.65 - 0.1 * band, 0.16};
        for (double bx = 10; bx < 61; bx += 1.5) {
            const double by = 44 - 7 * std::sin((bx - 10) / 51 * 3.14159 * 1.5) - 3 * band;
            canvas.line(x + bx, y + by, x + bx + 1.5, y + by - 0.2, 8 - 2 * band, glow);
        }
    }
    canvas.roundOutline(x + 2, y + 1, x + 70, y + 69, 15, 1.2, Colour{border.r, border.g, border.b, 0.7});
    const Colour stroke{0.95, 0.97, 1.0, 0.96};
    const double m[5][2] = {{15, 52}, {15, 20}, {32, 41}, {49, 20}, {49, 52}};
    for (int i = 0; i < 4; ++i) canvas.line(x + m[i][0], y + m[i][1], x + m[i + 1][0], y + m[i + 1][1], 5.5, stroke);
    canvas.text("2", x + 59, y + 30, 15, true, highlight, true);
}

// --- The menu bar, drawn at (173, 458) ------------------------------------------------
// 478 wide, so that its centre (412) is the help panel's: the help panel's
// close button, at the right of the layout, sets how far right that lies.

constexpr double barX = 173, barY = 458;
constexpr int barWidth = 478;
constexpr double barCentre = barX + barWidth / 2.0;
// Every panel is as wide as the help panel and centred over the bar.
constexpr double panelWidth = 544;
constexpr double panelLeft = barCentre - panelWidth / 2, panelRight = barCentre + panelWidth / 2;
const Box helpButton = local({202, 480, 248, 528}, barX, barY);
const Box aboutButton = local({258, 480, 308, 528}, barX, barY);
const Box sliderArea = local({343, 474, 573, 531}, barX, barY);
const Box uninstallButton = local({549, 540, 607, 552}, barX, barY);
const Box volumeTrack = local({421, 480, 503, 492}, barX, barY);
const Box waitTrack = local({421, 500, 503, 513}, barX, barY);
const Box waitNumber = local({512, 495, 529, 511}, barX, barY);

enum class BarLight { None, Help, About, Sliders, Uninstall };

void roundButton(MenuCanvas& canvas, Box hot, const std::string& symbol, const std::string& label, bool lit) {
    const double cx = (hot.left + hot.right) / 2;
    const double cy = hot.top + 17;
    // The glow stays 2 px clear of the label under the button.
    if (lit) canvas.disc(cx, cy, 17.5, Colour{highlight.r, highlight.g, highlight.b, 0.35});
    canvas.disc(cx, cy, 15, lit ? buttonLit : buttonFace);
    canvas.ring(cx, cy, 15, 1.5, lit ? highlight : border);
    canvas.text(symbol, cx, cy + 7, 20, true, lit ? highlight : textColour, true);
    canvas.text(label, cx, hot.bottom - 3, 11, lit, lit ? highlight : textColour, true);
}

void sliderRow(MenuCanvas& canvas, Box track, const std::string& label) {
    canvas.roundRect(track.left - 1, track.top - 1, track.right + 1, track.bottom + 1, 3, groove);
    canvas.roundOutline(track.left - 1, track.top - 1, track.right + 1, track.bottom + 1, 3, 1,
                        Colour{border.r, border.g, border.b, 0.5});
    const double size = 11;
    canvas.text(label, track.left - 6 - canvas.textWidth(label, size, false), track.bottom - 2, size, false,
                textColour);
}

bool writeMenuBar(const std::string& path, BarLight light) {
    MenuCanvas canvas(barWidth, 104);
    panel(canvas);
    roundButton(canvas, helpButton, "?", "Help", light == BarLight::Help);
    roundButton(canvas, aboutButton, "i", "About", light == BarLight::About);
    canvas.line(150, 18, 150, 72, 1, Colour{border.r, border.g, border.b, 0.4});
    if (light == BarLight::Sliders) {
        canvas.roundRect(sliderArea.left, sliderArea.top, sliderArea.right, sliderArea.bottom, 8,
                         Colour{highlight.r, highlight.g, highlight.b, 0.12});
        canvas.roundOutline(sliderArea.left, sliderArea.top, sliderArea.right, sliderArea.bottom, 8, 1.2, highlight);
    }
    // Short labels keep clear of the slider area's hover frame.
    sliderRow(canvas, volumeTrack, "Volume");
    sliderRow(canvas, waitTrack, "Wait, min");
    // The field the saver writes the wait time into.
    canvas.roundRect(waitNumber.left - 4, waitNumber.top - 1, waitNumber.right + 3, waitNumber.bottom + 1, 3, groove);
    const bool lit = light == BarLight::Uninstall;
    canvas.roundRect(uninstallButton.left - 2, uninstallButton.top - 2, uninstallButton.right + 2,
                     uninstallButton.bottom + 2, 5, lit ? Colour{0.75, 0.25, 0.2, 1} : Colour{0.45, 0.14, 0.14, 0.95});
    canvas.roundOutline(uninstallButton.left - 2, uninstallButton.top - 2, uninstallButton.right + 2,
                        uninstallButton.bottom + 2, 5, 1, lit ? highlight : Colour{0.9, 0.55, 0.5, 0.9});
    canvas.text("Uninstall", (uninstallButton.left + uninstallButton.right) / 2, uninstallButton.bottom - 2, 10,
                lit, lit ? highlight : textColour, true);
    canvas.text("Space or Esc hides the menu", 22, 93, 10, false, dimText);
    return canvas.writeTga(path);
}

// --- The slider fills, drawn at the tracks ----------------------------------------------

bool writeSliderFill(const std::string& path, int height) {
    MenuCanvas canvas(82, height);
    canvas.roundRectGradient(0, 0, 82, height, 3, Colour{0.45, 0.85, 1.0, 1.0}, Colour{0.15, 0.45, 0.85, 1.0});
    canvas.roundRect(1, 1, 81, height / 2.0, 2, Colour{1, 1, 1, 0.25});
    return canvas.writeTga(path);
}

// --- The help panel, drawn at (140, 20) --------------------------------------------------

constexpr double helpX = 140, helpY = 20;
const Box helpClose = local({659, 28, 672, 44}, helpX, helpY);
const Box supportLink = local({291, 178, 468, 189}, helpX, helpY);

// 544 wide: its close button clear of the rounded corner, its centre the
// bar's. The descriptions start where the support link does, so the
// "Support" line is a row of the table like the others.
bool writeHelpPanel(const std::string& path, bool supportLit) {
    MenuCanvas canvas(544, 236);
    panel(canvas);
    canvas.text("Help", 22, 34, 18, true, textColour);
    closeButton(canvas, helpClose);
    const char* keys[][2] = {
        {"Space", "shows or hides this menu"},
        {"Esc", "hides the menu"},
        {"Left, Right", "lower or raise the sound volume"},
        {"Sliders", "click or drag to set the volume and the wait time"},
        {"Wait time", "minutes of idle time before the screen saver starts"},
        {"Uninstall", "removes the screen saver from this computer"},
    };
    const double descriptions = supportLink.left + 2;
    double baseline = 60;
    for (const auto& row : keys) {
        canvas.text(row[0], 22, baseline, 13, true, highlight);
        canvas.text(row[1], descriptions, baseline, 13, false, textColour);
        baseline += 17;
    }
    canvas.text("Support", 22, supportLink.bottom - 2, 13, true, highlight);
    link(canvas, supportLink, "support@lirapix.example", supportLit);
    canvas.text("While the menu is hidden, any other key, a click or a mouse movement", 22, 196, 12, false, dimText);
    canvas.text("ends the screen saver.", 22, 212, 12, false, dimText);
    return canvas.writeTga(path);
}

// --- The about and authors panels ------------------------------------------------------
// Their close buttons lie far left of where a panel centred over the bar
// ends, so neither panel can end at its close button. Each is a title band
// that ends with the close button, and beside it a brand plate with the
// logo mark fills the panel's right part. The band and the plate keep one
// margin from the body's edges; the body's top is set by the close button's
// height. The pictures' parts left of and above the body are see-through.

constexpr double bodyMargin = 8.5;        // from the body's edge to the band and the plate
constexpr double bandHalfHeight = 11;     // the band is a pill centred on the close button
constexpr double closeBelowTop = bodyMargin + bandHalfHeight;
constexpr double plateGap = 12;           // between the band's end and the plate

// From the panel's left edge to just past the button, which it ends with.
Box titleBand(Box body, Box close) {
    const double cy = centreY(close);
    return {body.left + bodyMargin, cy - bandHalfHeight, centreX(close) + bandHalfHeight,
            cy + bandHalfHeight};
}

void brandPlate(MenuCanvas& canvas, Box plate) {
    canvas.roundRectGradient(plate.left, plate.top, plate.right, plate.bottom, 10, Colour{0.07, 0.14, 0.28, 0.55},
                             Colour{0.02, 0.05, 0.12, 0.55});
    canvas.roundOutline(plate.left, plate.top, plate.right, plate.bottom, 10, 1,
                        Colour{border.r, border.g, border.b, 0.35});
    // The mark, the name and the version as one group, centred in the plate.
    const double groupHeight = 72 + 26 + 18, cx = (plate.left + plate.right) / 2;
    const double top = (plate.top + plate.bottom - groupHeight) / 2;
    logoMark(canvas, cx - 36, top);
    canvas.text("Mireval 2", cx, top + 72 + 22, 17, true, textColour, true);
    canvas.text("Version 2.1", cx, top + 72 + 26 + 14, 12, false, highlight, true);
}

// The frame both panels share: the body, the title band with the title and
// the close button at its end, and the brand plate.
void titledPanel(MenuCanvas& canvas, Box body, Box close, const std::string& title) {
    panel(canvas, body);
    const Box band = titleBand(body, close);
    canvas.roundRect(band.left, band.top, band.right, band.bottom, bandHalfHeight, Colour{0.22, 0.36, 0.58, 0.45});
    canvas.roundOutline(band.left, band.top, band.right, band.bottom, bandHalfHeight, 1,
                        Colour{border.r, border.g, border.b, 0.4});
    canvas.text(title, band.left + 12, band.bottom - 6, 15, true, textColour);
    closeButton(canvas, close);
    brandPlate(canvas, {band.right + plateGap, band.top, body.right - bodyMargin, body.bottom - bodyMargin});
}

// --- The about panel, drawn at (120, 30) ---------------------------------------------------

constexpr double aboutX = 120, aboutY = 30;
const Box aboutClose = local({444, 42, 460, 57}, aboutX, aboutY);
const Box siteLink = local({216, 183, 373, 194}, aboutX, aboutY);
const Box mailLink = local({216, 198, 373, 212}, aboutX, aboutY);
const Box authorsButton = local({194, 226, 222, 253}, aboutX, aboutY);
const Box aboutBody = {panelLeft - aboutX, centreY(aboutClose) - closeBelowTop, panelRight - aboutX, 236};

enum class AboutLight { None, Site, Mail, Authors };

bool writeAboutPanel(const std::string& path, AboutLight light) {
    MenuCanvas canvas(int(aboutBody.right), int(aboutBody.bottom));
    titledPanel(canvas, aboutBody, aboutClose, "About");
    const double left = aboutBody.left + 20;
    canvas.text("A video screen saver by Lirapix: a looping video", left, 58, 13, false, textColour);
    canvas.text("with its own sound track and a small logo.", left, 76, 13, false, textColour);
    canvas.text("Press Space while it runs to reach this menu.", left, 98, 12, false, dimText);
    // A hairline sets the contact rows apart from the description.
    canvas.line(left, 128.5, centreX(aboutClose), 128.5, 1,
                Colour{border.r, border.g, border.b, 0.25});
    canvas.text("Web site:", siteLink.left - 6 - canvas.textWidth("Web site:", 12, false), siteLink.bottom - 2, 12,
                false, dimText);
    link(canvas, siteLink, "www.lirapix.example", light == AboutLight::Site);
    canvas.text("Mail:", mailLink.left - 6 - canvas.textWidth("Mail:", 12, false), mailLink.bottom - 2, 12, false,
                dimText);
    link(canvas, mailLink, "info@lirapix.example", light == AboutLight::Mail);
    const bool lit = light == AboutLight::Authors;
    const double cx = (authorsButton.left + authorsButton.right) / 2, cy = (authorsButton.top + authorsButton.bottom) / 2;
    if (lit) canvas.disc(cx, cy, 16, Colour{highlight.r, highlight.g, highlight.b, 0.35});
    canvas.disc(cx, cy, 13, lit ? buttonLit : buttonFace);
    canvas.ring(cx, cy, 13, 1.5, lit ? highlight : border);
    canvas.text("A", cx, cy + 6, 16, true, lit ? highlight : textColour, true);
    canvas.text("Authors", authorsButton.right + 6, cy + 5, 13, lit, lit ? highlight : textColour);
    return canvas.writeTga(path);
}

// --- The authors panel, drawn at (128, 10) ---------------------------------------------------

constexpr double authorsX = 128, authorsY = 10;
const Box authorsClose = local({466, 32, 480, 42}, authorsX, authorsY);
const Box authorsBody = {panelLeft - authorsX, centreY(authorsClose) - closeBelowTop, panelRight - authorsX, 196};

bool writeAuthorsPanel(const std::string& path) {
    MenuCanvas canvas(int(authorsBody.right), int(authorsBody.bottom));
    titledPanel(canvas, authorsBody, authorsClose, "Authors");
    const double left = authorsBody.left + 20;
    canvas.text("Mireval 2 is made by the Lirapix team:", left, 62, 13, false, textColour);
    const char* roles[] = {"Pictures and motion", "Sound track", "Programming", "Menu design"};
    double baseline = 88;
    for (const char* role : roles) {
        canvas.disc(left + 8, baseline - 4, 2.5, highlight);
        canvas.text(role, left + 18, baseline, 13, false, textColour);
        baseline += 18;
    }
    canvas.text("Thank you for watching.", left, 176, 12, false, dimText);
    return canvas.writeTga(path);
}

// --- The logo, drawn at (710, 486) -----------------------------------------------------------

bool writeLogo(const std::string& path) {
    MenuCanvas canvas(72, 72);
    logoMark(canvas, 0, 0);
    return canvas.writeTga(path);
}

}  // namespace

bool writeMenuPictures(const std::string& folder) {
    const std::string at = folder + "/";
    return writeMenuBar(at + "base.dat", BarLight::None) && writeMenuBar(at + "help.dat", BarLight::Help) &&
           writeMenuBar(at + "aboutus.dat", BarLight::About) &&
           writeMenuBar(at + "sound_wait.dat", BarLight::Sliders) &&
           writeMenuBar(at + "uninstall.dat", BarLight::Uninstall) &&
           writeHelpPanel(at + "help_window.dat", false) && writeHelpPanel(at + "help_support.dat", true) &&
           writeAboutPanel(at + "about_window.dat", AboutLight::None) &&
           writeAboutPanel(at + "about_site.dat", AboutLight::Site) &&
           writeAboutPanel(at + "about_mail.dat", AboutLight::Mail) &&
           writeAboutPanel(at + "about_authors.dat", AboutLight::Authors) && writeAuthorsPanel(at + "authors.dat") &&
           writeSliderFill(at + "regul1.dat", 12) && writeSliderFill(at + "regul2.dat", 13) &&
           writeLogo(at + "l_0000.dat");
}

const std::vector<std::string>& menuPictureNames() {
    static const std::vector<std::string> names = {
        "base.dat",         "help.dat",          "aboutus.dat",    "sound_wait.dat", "uninstall.dat",
        "help_window.dat",  "help_support.dat",  "about_window.dat", "about_site.dat", "about_mail.dat",
        "about_authors.dat", "authors.dat",      "regul1.dat",     "regul2.dat",     "l_0000.dat"};
    return names;
}

}  // namespace mediagen
