// The product's own names, as the installer, the registry and the messages
// spell them.
#pragma once

namespace product {

inline constexpr char name[] = "Mireval 2";
inline constexpr char version[] = "2.1";
// The settings key is this root followed directly by the product name.
inline constexpr char settingsRoot[] = "SOFTWARE\\Lirapix\\Screen Savers\\";

}  // namespace product
