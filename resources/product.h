// The product's own names, as the installer, the registry, the Start menu and
// the messages spell them. The saver, the setup and the tests all read them
// from here.
#pragma once

namespace product {

inline constexpr char name[] = "Mireval 2";
inline constexpr char version[] = "2.1";
inline constexpr char maker[] = "Lirapix";

// The settings key is this root followed directly by the product name.
inline constexpr char settingsRoot[] = "SOFTWARE\\Lirapix\\Screen Savers\\";
inline constexpr char settingsKey[] = "SOFTWARE\\Lirapix\\Screen Savers\\Mireval 2";
inline constexpr char uninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Mireval 2";

// Where the installer puts the program and the media.
inline constexpr char programPath[] = "C:\\WINDOWS\\Mireval 2.scr";
inline constexpr char mediaFolder[] = "C:\\Program Files\\Lirapix\\Screen Savers\\Mireval 2";
// The product's folder below a parent (Program Files, the Start menu's Programs).
inline constexpr char ownFolder[] = "Lirapix\\Screen Savers\\Mireval 2";

// The title bar of every dialog and message.
inline constexpr char caption[] = "\"Mireval 2\" Screensaver v2.1";

}  // namespace product
