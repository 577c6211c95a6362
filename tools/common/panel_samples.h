// The loading panels' sample layout text (see layout_writer.h), its texts in
// the named font.
#pragma once

#include <string>

namespace lytw {

std::string panelSetLayoutText(const std::string& font);

}  // namespace lytw
