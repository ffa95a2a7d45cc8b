#pragma once
// A fixed-size UTF-16LE text field inside a packed record. The units are kept as
// bytes so the field has no alignment of its own (records are packed and may sit
// at odd addresses), and every read stops at the end of the field even when the
// stored text has no terminator.
#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <cstring>

template <size_t Units> struct Utf16Field {
    static constexpr size_t kUnits = Units;
    uint8_t bytes[Units * 2];

    char16_t At(size_t i) const
    {
        return static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    void SetAt(size_t i, char16_t unit)
    {
        bytes[2 * i] = static_cast<uint8_t>(unit & 0xFF);
        bytes[2 * i + 1] = static_cast<uint8_t>(unit >> 8);
    }

    // Units before the first zero unit, or the whole field when there is none.
    size_t Length() const
    {
        size_t n = 0;
        while (n < Units && At(n) != 0)
            ++n;
        return n;
    }
    bool IsEmpty() const { return At(0) == 0; }

    QString Text() const
    {
        QString text(static_cast<qsizetype>(Length()), Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i)
            text[i] = QChar(At(static_cast<size_t>(i)));
        return text;
    }

    bool Equals(QStringView text) const
    {
        size_t n = Length();
        if (static_cast<size_t>(text.size()) != n)
            return false;
        for (size_t i = 0; i < n; ++i)
            if (text[static_cast<qsizetype>(i)].unicode() != At(i))
                return false;
        return true;
    }

    // Stores at most maxUnits units of text and zero-fills the rest of the
    // field, so a terminator always follows when maxUnits < Units.
    void SetText(QStringView text, size_t maxUnits = Units - 1)
    {
        Clear();
        size_t n = static_cast<size_t>(text.size());
        if (n > maxUnits)
            n = maxUnits;
        if (n > Units)
            n = Units;
        for (size_t i = 0; i < n; ++i)
            SetAt(i, text[static_cast<qsizetype>(i)].unicode());
    }

    void Clear() { std::memset(bytes, 0, sizeof bytes); }
    // The last unit is the field's terminator; forcing it keeps the text bounded.
    void Terminate() { SetAt(Units - 1, 0); }
};
