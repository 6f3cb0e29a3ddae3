// Numbers of the program's resources and of the dialog items its code
// addresses.
#pragma once

namespace resourceIds {

constexpr int cursorBitmap = 131;
constexpr int configureDialog = 133;
constexpr int directXPrompt = 139;
constexpr int codecPrompt = 140;

// Dialog items.
constexpr int closeButton = 1000;     // configure dialog
constexpr int downloadButton = 1000;  // download prompts
constexpr int exitButton = 1001;
constexpr int promptMessage = 1002;

}  // namespace resourceIds
