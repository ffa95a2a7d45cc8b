/*
 * Formats and stores the emulator's report traffic. The recording methods all end in Add, which
 * writes a finished line to the file if one is open and then keeps the entry itself in memory if
 * that is enabled. Lines formats the kept entries on demand with the same FormatLine.
 */
#include "sim/TrafficLog.h"

TrafficLog::TrafficLog()
{
    // Timestamps count from here; neither Clear nor SetFile restarts them.
    clock_.start();
}

bool TrafficLog::SetFile(const QString& path)
{
    if (file_.isOpen())
        file_.close();
    if (path.isEmpty())
        return true;
    file_.setFileName(path);
    return file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
}

QString TrafficLog::FormatLine(const TrafficEntry& entry)
{
    const char* what = "";
    bool fromHost = true;
    switch (entry.kind) {
    case TrafficEntry::Kind::Out: what = "out"; break;
    case TrafficEntry::Kind::In: what = "in"; fromHost = false; break;
    case TrafficEntry::Kind::SetFeature: what = "setf"; break;
    case TrafficEntry::Kind::GetFeatureRequest: what = "getf"; break;
    case TrafficEntry::Kind::GetFeatureAnswer: what = "getf"; fromHost = false; break;
    }
    // An output report 1 with bytes 01 ff at 1500 microseconds becomes "1500 > out 1 01 ff".
    QString line = QStringLiteral("%1 %2 %3 %4 ").arg(entry.micros).arg(fromHost ? '>' : '<').arg(what).arg(entry.reportId);
    if (entry.kind == TrafficEntry::Kind::GetFeatureRequest)
        return line + QString::number(entry.length);
    return line + QString::fromLatin1(entry.data.toHex(' '));
}

QStringList TrafficLog::Lines() const
{
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(entries_.size()));
    for (const auto& entry : entries_)
        lines << FormatLine(entry);
    return lines;
}

void TrafficLog::Add(TrafficEntry entry)
{
    if (file_.isOpen()) {
        file_.write(FormatLine(entry).toLatin1());
        file_.write("\n");
        // Flushing each line keeps the latest reports in the file even if the program crashes.
        file_.flush();
    }
    // Trimming at 32768 entries leaves 16384, so the costly shift happens once per 16384
    // additions.
    if (!keepInMemory_)
        return;
    // A simulated keyboard runs for hours: the oldest half goes once the log is full.
    if (entries_.size() >= 2 * kKeptEntries)
        entries_.erase(entries_.begin(), entries_.begin() + kKeptEntries);
    entries_.push_back(std::move(entry));
}
