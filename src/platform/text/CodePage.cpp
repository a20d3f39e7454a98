#include "platform/text/CodePage.h"

#include <QList>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <stdexcept>
#include <string>

namespace tov::text {

namespace {

// One conversion descriptor for one call; iconv_t must not be shared between threads.
class Converter {
public:
    Converter(const char *to, const char *from)
        : cd_(iconv_open(to, from))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("no character set conversion from ") + from + " to " + to
                                     + " in the C library");
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    // Converts the whole input. When a piece cannot be converted, `skip` input bytes are
    // dropped and `replacement` is written in their place, so the result never stops short.
    QByteArray run(const char *in, size_t inLeft, size_t skip, const QByteArray &replacement)
    {
        QByteArray out;
        out.resize(qsizetype(inLeft) * 4 + 16);
        char *inPtr = const_cast<char *>(in);
        char *outPtr = out.data();
        size_t outLeft = size_t(out.size());

        auto grow = [&] {
            const qsizetype used = outPtr - out.data();
            out.resize(out.size() * 2);
            outPtr = out.data() + used;
            outLeft = size_t(out.size() - used);
        };

        while (inLeft > 0) {
            if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1))
                break;
            if (errno == E2BIG) {
                grow();
            } else if (errno == EILSEQ || errno == EINVAL) {
                // EINVAL: an incomplete sequence at the end of the input; treat it as unmappable.
                const size_t n = std::min(skip, inLeft);
                inPtr += n;
                inLeft -= n;
                while (outLeft < size_t(replacement.size()))
                    grow();
                memcpy(outPtr, replacement.constData(), size_t(replacement.size()));
                outPtr += replacement.size();
                outLeft -= size_t(replacement.size());
                iconv(cd_, nullptr, nullptr, nullptr, nullptr); // back to the initial state
            } else {
                throw std::runtime_error("character set conversion failed: errno " + std::to_string(errno));
            }
        }
        // Flush any shift state (none for these code pages, but cheap and correct).
        while (iconv(cd_, nullptr, nullptr, &outPtr, &outLeft) == size_t(-1) && errno == E2BIG)
            grow();
        out.resize(outPtr - out.data());
        return out;
    }

private:
    iconv_t cd_;
};

} // namespace

const char *codePageName(CodePage page)
{
    switch (page) {
    case CodePage::Cp1254:
        return "CP1254";
    case CodePage::Cp857:
        return "CP857";
    }
    throw std::invalid_argument("unknown code page");
}

QByteArray encode(const QString &text, CodePage page)
{
    if (text.isEmpty())
        return {};
    // UTF-32 input lets an unmappable character be skipped as exactly one code point.
    // toUcs4 turns a lone surrogate into U+FFFD, which no code page here holds: it becomes '?'.
    const QList<uint> ucs4 = text.toUcs4();
    Converter conv(codePageName(page), "UTF-32LE");
    QByteArray in;
    in.resize(ucs4.size() * 4);
    for (qsizetype i = 0; i < ucs4.size(); ++i) {
        const uint c = ucs4[i];
        in[i * 4 + 0] = char(c & 0xff);
        in[i * 4 + 1] = char((c >> 8) & 0xff);
        in[i * 4 + 2] = char((c >> 16) & 0xff);
        in[i * 4 + 3] = char((c >> 24) & 0xff);
    }
    return conv.run(in.constData(), size_t(in.size()), 4, QByteArrayLiteral("?"));
}

QString decode(const QByteArray &bytes, CodePage page)
{
    if (bytes.isEmpty())
        return {};
    Converter conv("UTF-8", codePageName(page));
    return QString::fromUtf8(conv.run(bytes.constData(), size_t(bytes.size()), 1, QByteArrayLiteral("?")));
}

bool isValidUtf8(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const auto *end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        unsigned char lo = 0x80, hi = 0xBF; // allowed range of the first continuation byte
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0)
                lo = 0xA0; // overlong below U+0800
            else if (c == 0xED)
                hi = 0x9F; // surrogates U+D800..U+DFFF
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0)
                lo = 0x90; // overlong below U+10000
            else if (c == 0xF4)
                hi = 0x8F; // above U+10FFFF
        } else {
            return false; // continuation byte, C0/C1 overlong lead, or F5..FF
        }
        if (end - p <= extra)
            return false;
        if (p[1] < lo || p[1] > hi)
            return false;
        for (int i = 2; i <= extra; ++i)
            if ((p[i] & 0xC0) != 0x80)
                return false;
        p += extra + 1;
    }
    return true;
}

} // namespace tov::text
