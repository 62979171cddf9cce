#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace quillet {

// Stored text (code page 936) as the widgets show it, and what they hold back in stored form.
QString ToScreenText(std::string_view stored);
std::string FromScreenText(const QString& text);

}  // namespace quillet
