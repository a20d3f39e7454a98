#pragma once
// The fuzzer's bytes as the program's inputs: text as UTF-8 (invalid sequences become U+FFFD,
// as files and fields read that way do), and small choices taken off the front.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace tov::fuzz {

class Input {
public:
    Input(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}
    // A number below n from the next byte (0 when the bytes ran out).
    unsigned pick(unsigned n)
    {
        if (size_ == 0 || n == 0)
            return 0;
        const unsigned v = *data_ % n;
        ++data_;
        --size_;
        return v;
    }
    // The text up to the next 0 byte (or the end), as UTF-8.
    QString text()
    {
        std::size_t n = 0;
        while (n < size_ && data_[n] != 0)
            ++n;
        const QString t = QString::fromUtf8(reinterpret_cast<const char *>(data_), qsizetype(n));
        const std::size_t used = n < size_ ? n + 1 : n;
        data_ += used;
        size_ -= used;
        return t;
    }
    QString rest() { return text(); }

private:
    const std::uint8_t *data_;
    std::size_t size_;
};

// A broken promise: the fuzzer keeps the input that shows it.
[[noreturn]] inline void broken(const char *what, const QString &detail)
{
    std::fprintf(stderr, "broken: %s: %s\n", what, detail.toUtf8().constData());
    std::abort();
}

} // namespace tov::fuzz
