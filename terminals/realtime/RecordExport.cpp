/*
 * Writes punches not yet exported to a daily text file and marks them exported.
 * ExportSettings::from copies the settings, ExportLine shapes each row with ExportSeparator and
 * ExportPadded, and ExportNewRecords reads the unexported rows, encodes the lines in the system
 * encoding, appends them to the file named by ExportFilePath and only then flags the rows in one
 * transaction.
 */
#include "terminals/realtime/RecordExport.h"

#include "platform/DateTimeFormat.h"
#include "platform/MadeFiles.h"
#include "platform/TextCodec.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <vector>

namespace terminals {

ExportSettings ExportSettings::from(const core::TBaseSet &b)
{
    ExportSettings s;
    // Export counts as on only with a path, so an empty ExportPath turns it off.
    s.EnableExport = b.EnableExport && !b.ExportPath.isEmpty();
    s.ExportPath = b.ExportPath;
    s.LenNumber = b.LenNumber;
    s.FormatTime = b.FormatTime;
    s.EnableStatus = b.EnableStatus;
    s.LenStatus = b.LenStatus;
    s.EnableSensorID = b.EnableSensorID;
    s.LenSensorID = b.LenSensorID;
    s.SpaceCharIndex = b.SpaceCharIndex;
    s.ExportOrder = b.ExportOrder;
    return s;
}

QString ExportSeparator(int index)
{
    switch (index) {
    case 1: return QStringLiteral(",");
    case 2: return QStringLiteral(";");
    case 3: return QStringLiteral("_");
    case 4: return QStringLiteral("/");
    case 5: return QStringLiteral("-");
    case 6: return QStringLiteral("\t");
    case 7: return QStringLiteral(" ");
    default: return QString();
    }
}

QString ExportPadded(const QString &value, int width)
{
    if (width <= 0)
        return value;
    // Padding adds at most eight zeros: width 3 with "5" gives "005", while width 12 with "7"
    // gives "000000007" because right returns the whole string.
    const QString padded = QStringLiteral("00000000") + value;
    return padded.right(width);
}

QString ExportLine(const ExportRow &row, const ExportSettings &s)
{
    const QString sep = ExportSeparator(s.SpaceCharIndex);
    QString userId = row.Userid;
    bool numeric = false;
    // The id is trimmed only for the number test; LenNumber 6 turns " 42" into "000042", while a
    // non-numeric id such as "A42" passes unchanged.
    const qulonglong id = row.Userid.trimmed().toULongLong(&numeric);
    if (s.LenNumber > 0 && numeric)
        userId = QString::number(id).rightJustified(s.LenNumber, u'0');

    const QDateTime time = QDateTime::fromString(row.CheckTime, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QString timeText = s.FormatTime.isEmpty() ? row.CheckTime : platform::formatDateTime(s.FormatTime, time);
    // A format holding a slash also turns every dash in the formatted time into a slash.
    if (s.FormatTime.contains(u'/'))
        timeText.replace(u'-', u'/');

    QString line = userId + sep + timeText;
    const QString sensor = s.EnableSensorID ? sep + ExportPadded(row.Sensorid, s.LenSensorID) : QString();
    const QString status = s.EnableStatus ? sep + ExportPadded(row.StatusChar, s.LenStatus) : QString();
    // ExportOrder 1 puts the terminal column before the status, any other value the status first;
    // a disabled column adds neither text nor separator.
    line += s.ExportOrder == 1 ? sensor + status : status + sensor;
    return line;
}

QString ExportFilePath(const ExportSettings &settings, const QDate &day)
{
    QString folder = settings.ExportPath;
    // Backslashes become slashes and a trailing slash is added, so "C:\exp" and "C:/exp/" name the
    // same file.
    folder.replace(u'\\', u'/');
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".txt");
}

ExportResult ExportNewRecords(const QSqlDatabase &db, const ExportSettings &settings, const QDate &today)
{
    ExportResult result;
    if (!settings.EnableExport)
        return result;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select Checkinout.Logid, Checkinout.Userid, Checkinout.Checktime, Checkinout.Sensorid, "
                             "Status.StatusChar from Checkinout left join Status on Checkinout.Checktype = Status.Statusid "
                             "where Checkinout.Exported = :exported order by Checkinout.Checktime, Checkinout.Logid"));
    q.bindValue(QStringLiteral(":exported"), 0);
    if (!q.exec())
        return {false, 0, q.lastError().text()};
    std::vector<qint64> ids;
    QByteArray text;
    while (q.next()) {
        ids.push_back(q.value(0).toLongLong());
        const ExportRow row{q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toString()};
        // Every line ends in CR LF, and the whole text is built before the file is touched.
        text += platform::encodeText(ExportLine(row, settings), platform::systemEncoding()) + "\r\n";
    }
    // finish releases the select before the same connection runs the updates.
    q.finish();
    if (ids.empty())
        return result;

    QFile file(ExportFilePath(settings, today));
    // The file is opened for appending, so a second run on the same day adds below the earlier
    // lines; on a failed open, short write or flush nothing is marked and the rows come again next
    // run.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append, platform::MadeFilePermissions)
        || file.write(text) != text.size() || !file.flush())
        return {false, 0, file.fileName() + QStringLiteral(": ") + file.errorString()};
    file.close();

    // Marked only once the lines are in the file.
    QSqlDatabase conn = db;
    conn.transaction();
    QSqlQuery mark(conn);
    mark.prepare(QStringLiteral("update Checkinout set Exported = :yes where Logid = :id"));
    for (qint64 id : ids) {
        mark.bindValue(QStringLiteral(":yes"), 1);
        mark.bindValue(QStringLiteral(":id"), id);
        if (!mark.exec()) {
            const QString error = mark.lastError().text();
            // One failed update rolls back every mark of this run.
            conn.rollback();
            return {false, 0, error};
        }
    }
    if (!conn.commit())
        return {false, 0, conn.lastError().text()};
    result.written = int(ids.size());
    return result;
}

} // namespace terminals
