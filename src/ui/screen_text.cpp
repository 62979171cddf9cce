#include "ui/screen_text.h"

#include <cstddef>

#include "store/codec.h"

namespace quillet {

QString ToScreenText(std::string_view stored) {
    // Trees convert a name for every row they draw, so short texts share one buffer per thread; a long card
    // content gets one of its own, so that the buffer never keeps its size.
    constexpr std::size_t kShortText = 16 * 1024;
    thread_local std::string shortUtf8;
    std::string longUtf8;
    std::string& utf8 = stored.size() <= kShortText ? shortUtf8 : longUtf8;
    utf8.clear();
    AppendAsUtf8(stored, utf8);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string FromScreenText(const QString& text) { return ToStoredText(text.toStdString()); }

}  // namespace quillet
