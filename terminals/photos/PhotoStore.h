#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

namespace terminals {

// Photos fetched from a terminal are kept per terminal, "AttPic/<machine number>/<key>.jpg" in the
// program folder, so that terminals never overwrite or delete each other's photos. Key texts are
// checked to be 18 hex digits before they become file names.
class PhotoStore {
public:
    PhotoStore(const QString &root, quint32 machineNo); // root: the "AttPic" folder
    static PhotoStore inProgramFolder(quint32 machineNo);

    QString folder() const { return m_folder; }
    QString pathOf(const QString &keyText) const; // empty for a key text that is not one
    bool has(const QString &keyText) const;
    // Written to a temporary file and renamed, so a photo is whole or absent.
    bool save(const QString &keyText, const QByteArray &jpeg) const;
    bool remove(const QString &keyText) const;
    bool clear() const; // this terminal's photos only

private:
    QString m_folder;
};

// The name of the person for a photo's user id (bound); empty for id 0 or an unknown person.
QString PhotoPersonName(QSqlDatabase db, quint64 userId);

} // namespace terminals
