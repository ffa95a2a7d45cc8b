#pragma once
// The emulator's record of every report that crossed the simulated wire: one
// line per report, the latest ones kept in memory (at least kKeptEntries) and
// optionally all appended to a file.
//   <us> > out <id> <hex>     output report from the host
//   <us> < in <id> <hex>      input report to the host
//   <us> > setf <id> <hex>    set-feature
//   <us> > getf <id> <len>    get-feature request ...
//   <us> < getf <id> <hex>    ... and its answer
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>

#include <vector>

struct TrafficEntry {
    enum class Kind { Out, In, SetFeature, GetFeatureRequest, GetFeatureAnswer };
    qint64 micros = 0;
    Kind kind = Kind::Out;
    int reportId = 0;
    QByteArray data; // bytes after the report id; empty for a get-feature request
    int length = 0;  // requested length of a get-feature request

    // For output reports: the command code and payload length of a command report.
    int Command() const { return data.isEmpty() ? -1 : static_cast<uint8_t>(data[0]); }
};

class TrafficLog {
public:
    static constexpr size_t kKeptEntries = 16384;

    TrafficLog();

    // Starts appending lines to path (truncated first); empty path stops it.
    bool SetFile(const QString& path);

    void Out(int reportId, const QByteArray& data) { Add({Now(), TrafficEntry::Kind::Out, reportId, data, 0}); }
    void In(int reportId, const QByteArray& data) { Add({Now(), TrafficEntry::Kind::In, reportId, data, 0}); }
    void SetFeature(int reportId, const QByteArray& data) { Add({Now(), TrafficEntry::Kind::SetFeature, reportId, data, 0}); }
    void GetFeatureRequest(int reportId, int length) { Add({Now(), TrafficEntry::Kind::GetFeatureRequest, reportId, {}, length}); }
    void GetFeatureAnswer(int reportId, const QByteArray& data) { Add({Now(), TrafficEntry::Kind::GetFeatureAnswer, reportId, data, 0}); }

    const std::vector<TrafficEntry>& Entries() const { return entries_; }
    QStringList Lines() const;
    void Clear() { entries_.clear(); }
    // Keeping entries in memory costs time in long benchmarks; the file still gets them.
    void SetKeepInMemory(bool keep) { keepInMemory_ = keep; }

    static QString FormatLine(const TrafficEntry& entry);

private:
    qint64 Now() const { return clock_.nsecsElapsed() / 1000; }
    void Add(TrafficEntry entry);

    QElapsedTimer clock_; // monotonic
    QFile file_;
    std::vector<TrafficEntry> entries_;
    bool keepInMemory_ = true;
};
