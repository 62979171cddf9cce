// Writes the source file of kDoubleByteForms (see double_byte_forms.h): every pair of bytes that code page 936
// holds as one character, decoded by the C library's converter. Run by the build.
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// The UTF-16 unit of one double-byte character, or 0 when the converter takes the two bytes for none.
unsigned Decode(iconv_t converter, unsigned lead, unsigned trail) {
    char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    unsigned char out[4] = {};
    char* from = in;
    std::size_t fromLeft = sizeof in;
    char* to = reinterpret_cast<char*>(out);
    std::size_t toLeft = sizeof out;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &from, &fromLeft, &to, &toLeft) == static_cast<std::size_t>(-1) || fromLeft != 0 ||
        toLeft != 2) {
        return 0;
    }
    return out[0] | out[1] << 8;
}

std::uint32_t FormOf(unsigned c) {
    // Below U+00A0 (ASCII, controls) or a surrogate: left to the converter at run time.
    if (c < 0xA0 || (c >= 0xD800 && c <= 0xDFFF)) {
        return 0;
    }
    if (c < 0x800) {
        return (0xC0 | c >> 6) | (0x80 | (c & 0x3F)) << 8 | 2u << 24;
    }
    return (0xE0 | c >> 12) | (0x80 | ((c >> 6) & 0x3F)) << 8 | (0x80 | (c & 0x3F)) << 16 | 3u << 24;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_double_byte_forms OUTPUT.cpp\n");
        return 2;
    }
    const iconv_t converter = iconv_open("UTF-16LE", "CP936");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        std::perror("iconv_open CP936");
        return 1;
    }
    std::vector<std::uint32_t> forms(256 * 256, 0);
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            forms[lead | trail << 8] = FormOf(Decode(converter, lead, trail));
        }
    }
    iconv_close(converter);
    FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out,
                 "// Written by make_double_byte_forms from the C library's code page 936 converter.\n"
                 "#include \"store/double_byte_forms.h\"\n\n"
                 "namespace quillet {\n\nconst std::uint32_t kDoubleByteForms[256 * 256] = {\n");
    for (std::size_t i = 0; i < forms.size(); ++i) {
        std::fprintf(out, "0x%x,%s", forms[i], i % 16 == 15 ? "\n" : "");
    }
    std::fprintf(out, "};\n\n}  // namespace quillet\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
