// The emulator's vendor-interface descriptor, key matrix and lights.
#include "sim/KeyboardEmulator.h"

#include <algorithm>
#include <cmath>

using namespace emu;

namespace emu {

const std::vector<FeatureReportLayout>& FeatureReports()
{
    static const std::vector<FeatureReportLayout> reports = {
        {kLoaderData, kLoaderDataLength},
        {kLoaderKey, kLoaderKeyLength},
        {kLayoutInfo, kLayoutInfoLength},
        {kKeyMatrixMap, kKeyMatrixMapLength},
        {kLayoutExtra, kLayoutExtraLength},
        {kLedSnapshot, kLedSnapshotLength},
        {kStoredSettings, kSettingsBlockLength},
        {kStoredColourMap, kColourMapBlockLength},
        {kUploadAck, kUploadAckLength},
        {kUploadColourMap, kColourMapLength},
    };
    return reports;
}

int FeatureLength(int reportId)
{
    for (const auto& report : FeatureReports())
        if (report.reportId == reportId)
            return report.length;
    return 0;
}

} // namespace emu

// --- report descriptor ---

namespace {

void AddItem(QByteArray& d, uint8_t prefix, unsigned value)
{
    if (value <= 0xFF) {
        d.append(static_cast<char>(prefix | 1));
        d.append(static_cast<char>(value));
    } else {
        d.append(static_cast<char>(prefix | 2));
        d.append(static_cast<char>(value & 0xFF));
        d.append(static_cast<char>(value >> 8));
    }
}

// One report of 8-bit vendor values: report id, usage, count, main item.
void AddReport(QByteArray& d, uint8_t reportId, uint8_t usage, unsigned count, uint8_t mainItem)
{
    AddItem(d, 0x84, reportId); // Report ID
    AddItem(d, 0x08, usage);    // Usage
    AddItem(d, 0x94, count);    // Report Count
    AddItem(d, mainItem, 0x02); // Data, Variable, Absolute
}

} // namespace

QByteArray KeyboardEmulator::ReportDescriptor()
{
    QByteArray d;
    d.append("\x06\x19\xFF", 3); // Usage Page (vendor 0xFF19)
    d.append("\x0A\x19\xFF", 3); // Usage (0xFF19)
    d.append("\xA1\x01", 2);     // Collection (Application)
    d.append("\x15\x00", 2);     // Logical Minimum (0)
    d.append("\x26\xFF\x00", 3); // Logical Maximum (255)
    d.append("\x75\x08", 2);     // Report Size (8)
    AddReport(d, kCommandReportId, 0x01, kReportDataLength, 0x80); // Input
    AddReport(d, kCommandReportId, 0x02, kReportDataLength, 0x90); // Output
    uint8_t usage = 0x10;
    for (const auto& report : FeatureReports())
        AddReport(d, report.reportId, usage++, report.length, 0xB0); // Feature
    d.append('\xC0'); // End Collection
    return d;
}

// --- key matrix ---

namespace {

// Key indices of the key list, by physical row, left to right.
constexpr int kEsc = 0, kPrintScreen = 13, kScrollLock = 14, kGrave = 16, kNumLock = 33, kTab = 37,
              kCapsLock = 58, kLeftShift = 74, kLeftCtrl = 91, kNumDot = 104;

struct MatrixTable {
    std::array<int, kKeyCount> codes;
    MatrixTable()
    {
        codes.fill(-1);
        std::array<bool, kMatrixRows * kMatrixColumns> taken{};
        auto take = [&](int key, int code) {
            codes[static_cast<size_t>(key)] = code;
            taken[static_cast<size_t>(code)] = true;
        };
        // The lights of these keys double as lock indicators.
        take(kNumLock, 1);
        take(kCapsLock, 4);
        take(kScrollLock, 86);

        // Physical rows (first and one-past-last key index) and their matrix row.
        struct Row {
            int first, end, matrixRow;
        };
        const Row rows[] = {{kEsc, kPrintScreen + 3, 0}, {kGrave, kTab, 2},         {kTab, kCapsLock, 3},
                            {kCapsLock, kLeftShift, 4}, {kLeftShift, kLeftCtrl, 5}, {kLeftCtrl, kNumDot + 1, 6}};
        std::vector<int> overflow;
        for (const Row& row : rows) {
            int column = 0;
            for (int key = row.first; key < row.end; ++key) {
                if (codes[static_cast<size_t>(key)] >= 0)
                    continue;
                while (column < kMatrixColumns && taken[static_cast<size_t>(column * 8 + row.matrixRow)])
                    ++column;
                if (column < kMatrixColumns)
                    take(key, column++ * 8 + row.matrixRow);
                else
                    overflow.push_back(key);
            }
        }
        // Keys beyond a row's 13 columns fill matrix rows 1 and 7, then any gap.
        std::vector<int> free;
        for (int row : {1, 7})
            for (int column = 0; column < kMatrixColumns; ++column)
                free.push_back(column * 8 + row);
        for (int code = 0; code < kMatrixRows * kMatrixColumns; ++code)
            free.push_back(code);
        size_t next = 0;
        for (int key : overflow) {
            while (next < free.size() && taken[static_cast<size_t>(free[next])])
                ++next;
            if (next == free.size())
                break;
            take(key, free[next]);
        }
    }
};

const MatrixTable& Matrix()
{
    static const MatrixTable table;
    return table;
}

} // namespace

int KeyboardEmulator::MatrixCode(int keyIndex)
{
    if (keyIndex < 0 || keyIndex >= kKeyCount)
        return -1;
    return Matrix().codes[static_cast<size_t>(keyIndex)];
}

QByteArray KeyboardEmulator::LayoutInfoReport() const
{
    QByteArray report(kLayoutInfoLength, '\0');
    report[2] = static_cast<char>(kMatrixRows);
    report[3] = static_cast<char>(kMatrixColumns);
    report[4] = static_cast<char>(kMatrixRows);
    report[5] = static_cast<char>(kMatrixColumns);
    return report;
}

QByteArray KeyboardEmulator::KeyMatrixMapReport() const
{
    QByteArray report(kKeyMatrixMapLength, '\0');
    for (int key = 0; key < kKeyCount; ++key)
        if (const int code = MatrixCode(key); code >= 0)
            report[key] = static_cast<char>(code + 1);
    return report;
}

// --- lights ---

namespace {

struct Rgb {
    double r = 0, g = 0, b = 0;
    Rgb Scaled(double f) const { return {r * f, g * f, b * f}; }
};

constexpr Rgb kBasicColours[8] = {{255, 0, 0},   {255, 85, 0},  {255, 255, 0}, {0, 255, 0},
                                  {0, 255, 255}, {0, 0, 255},   {255, 0, 255}, {255, 255, 255}};
constexpr uint8_t kEffectCodes[18] = {4, 3, 2, 1, 0, 10, 13, 16, 15, 5, 6, 8, 12, 9, 7, 14, 17, 11};
constexpr uint8_t kEffectHasColour[18] = {1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1};

Rgb Hue(double degrees)
{
    const double h = std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0) / 60.0;
    const double x = 255.0 * (1.0 - std::fabs(std::fmod(h, 2.0) - 1.0));
    switch (static_cast<int>(h)) {
    case 0: return {255, x, 0};
    case 1: return {x, 255, 0};
    case 2: return {0, 255, x};
    case 3: return {0, x, 255};
    case 4: return {x, 0, 255};
    default: return {255, 0, x};
    }
}

// A small, stable pseudo-random number for twinkling effects.
unsigned Hash(unsigned a, unsigned b)
{
    unsigned h = a * 2654435761u ^ (b + 0x9E3779B9u + (a << 6) + (a >> 2));
    h ^= h >> 15;
    h *= 2246822519u;
    return h ^ (h >> 13);
}

int EffectCode(const std::array<uint8_t, kSettingsLength>& s)
{
    const int group = s[kEffectGroup];
    const int variant = group <= 5 ? s[kGroupVariant + group] : 0;
    int j = (group <= 5 && variant <= 2) ? group * 3 + variant : 0;
    if (j > 17)
        j = 0;
    return kEffectCodes[j];
}

// Colour of one key for effect `code` at time t (ms); phase runs 0..1 per period.
Rgb EffectColour(int code, int colourIndex, int column, int row, qint64 t, double period)
{
    const bool hasColour = code < 18 && kEffectHasColour[std::find(kEffectCodes, kEffectCodes + 18, code) - kEffectCodes];
    const Rgb base = (hasColour && colourIndex < 8) ? kBasicColours[colourIndex] : Hue(column * 28.0 + row * 12.0 + t / 10.0);
    const double phase = std::fmod(static_cast<double>(t), period) / period;
    switch (code) {
    case 2: return base; // constantly bright
    case 3: return base.Scaled(0.5 - 0.5 * std::cos(2 * M_PI * phase)); // breathe
    case 0:
    case 1:
    case 7:
    case 9:
    case 12: { // twinkles
        const unsigned slot = static_cast<unsigned>(t / std::max(1.0, period / 4));
        return (Hash(static_cast<unsigned>(column * 8 + row), slot) % 5 == 0) ? base : Rgb{};
    }
    default: { // a wave running across the keyboard
        double distance = std::fabs((column + row * 0.5) / kMatrixColumns - phase);
        distance = std::min(distance, 1.0 - distance);
        return base.Scaled(std::max(0.0, 1.0 - distance * 4));
    }
    }
}

Rgb SideColour(int sideEffect, int led, qint64 t)
{
    switch (sideEffect) {
    case 0: return {};
    case 1: return (t / 120) % kSideLedCount == led ? Hue(t / 8.0) : Rgb{}; // streamer
    case 2: return Hue(t / 10.0 + led * 22.5);                              // colourful cycle
    case 3: return Hue(t / 40.0).Scaled(0.5 - 0.5 * std::cos(2 * M_PI * std::fmod(t / 2000.0, 1.0)));
    default: return sideEffect <= 11 ? kBasicColours[sideEffect - 4] /* red .. white */ : Rgb{};
    }
}

uint8_t Byte(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

} // namespace

QByteArray KeyboardEmulator::LedSnapshotAt(qint64 t) const
{
    const auto s = EffectiveSettings();
    const auto map = EffectiveColourMap();
    const int cells = kMatrixRows * kMatrixColumns;
    QByteArray report(kLedSnapshotLength, '\0');
    char* out = report.data(); // written byte by byte: no sharing check on each
    const double dim = std::min<int>(s[kBrightness], 5) / 5.0;
    const double period = 4000.0 / (std::min<int>(s[kEffectSpeed], 5) + 1);
    const int code = EffectCode(s);
    for (int row = 0; row < kMatrixRows; ++row) {
        for (int column = 0; column < kMatrixColumns; ++column) {
            const int index = column + row * kMatrixColumns;
            Rgb colour;
            if (s[kUserMode]) {
                const int value = map[static_cast<size_t>(row * kMatrixColumns + column)];
                if (value >= 1 && value <= 8)
                    colour = kBasicColours[value - 1];
            } else
                colour = EffectColour(code, s[kEffectColour], column, row, t, period);
            colour = colour.Scaled(dim);
            out[index] = static_cast<char>(Byte(colour.r));
            out[cells + index] = static_cast<char>(Byte(colour.g));
            out[2 * cells + index] = static_cast<char>(Byte(colour.b));
        }
    }
    const bool states[kStateLedCount] = {numLock_, capsLock_, scrollLock_, s[kGameMode] != 0, s[kBrightness] != 0};
    for (int i = 0; i < kStateLedCount; ++i)
        out[3 * cells + i] = states[i] ? '\1' : '\0';
    for (int led = 0; led < kSideLedCount; ++led) {
        const Rgb colour = SideColour(s[kSideEffect], led, t);
        out[3 * cells + 5 + led] = static_cast<char>(Byte(colour.r));
        out[3 * cells + 5 + 16 + led] = static_cast<char>(Byte(colour.g));
        out[3 * cells + 5 + 32 + led] = static_cast<char>(Byte(colour.b));
    }
    return report;
}
