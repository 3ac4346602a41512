#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <vector>

namespace personnel {

// The finger templates of everybody, for the scanner's check that a finger belongs to nobody else.
// Loaded once per run at the first successful opening of the scanner, grown by each saved finger.
class TemplateTable {
public:
    static constexpr int kCapacity = 10000;
    static constexpr int kSlotBytes = 256;
    static constexpr int kStoredBytes = 169; // what a stored half-template holds

    int count() const { return int(m_templates.size()); }
    const std::vector<QByteArray> &templates() const { return m_templates; }
    const QString &userid(int slot) const { return m_userids.at(size_t(slot)); }
    // False when the table is full.
    bool append(const QString &userid, const QByteArray &slot256);
    void removeUser(const QString &userid);
    void clear();

private:
    std::vector<QByteArray> m_templates;
    std::vector<QString> m_userids;
};

// The table of this run.
TemplateTable &SharedTemplateTable();

// Fills the table from UserFinger's fingers in numeric Userid order (first 169 bytes of each, the
// rest of the slot zero) up to its capacity; rows without a template are deleted on the way.
bool LoadTemplateTable(QSqlDatabase db, TemplateTable &table);

} // namespace personnel
