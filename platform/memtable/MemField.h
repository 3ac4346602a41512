#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <vector>

namespace platform {

enum class FieldType { AutoInc, Integer, Float, Boolean, Text, Memo };

// What a grid, a report or a save needs to know of a field: its name and type, and for texts the
// width in characters that stored values are cut to.
struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int width = 0; // Text only
};

// A field of a typed row: its definition plus how to read and write it on the row.
template <class Row>
struct Field : FieldDef {
    std::function<QVariant(const Row &)> get;
    std::function<void(Row &, const QVariant &)> set;
};

// A named index: the fields a table can be sorted and searched by ("Ucode;Checktime").
struct IndexDef {
    QString name;
    QStringList fields;
};

// The ordered field list of a row type. Built once with the member pointers of the row:
//   FieldList<R> f; f.autoInc("Lsh", &R::Lsh).text("Ucode", 20, &R::Ucode).flt("Uid", &R::Uid);
// Names are looked up without regard to case.
template <class Row>
class FieldList {
public:
    FieldList &autoInc(const QString &name, qint64 Row::*m) { return add(name, FieldType::AutoInc, 0, m); }
    FieldList &integer(const QString &name, int Row::*m) { return add(name, FieldType::Integer, 0, m); }
    FieldList &flt(const QString &name, double Row::*m) { return add(name, FieldType::Float, 0, m); }
    FieldList &boolean(const QString &name, bool Row::*m) { return add(name, FieldType::Boolean, 0, m); }
    FieldList &text(const QString &name, int width, QString Row::*m) { return add(name, FieldType::Text, width, m); }
    FieldList &memo(const QString &name, QString Row::*m) { return add(name, FieldType::Memo, 0, m); }

    // One field per element of an array member, named prefix + (first + i): "Day1" ... "Day31".
    template <class T, std::size_t N>
    FieldList &each(const QString &prefix, int first, FieldType type, int width, std::array<T, N> Row::*m)
    {
        for (std::size_t i = 0; i < N; ++i) {
            Field<Row> f;
            f.name = prefix + QString::number(first + int(i));
            f.type = type;
            f.width = width;
            f.get = [m, i](const Row &r) { return QVariant::fromValue((r.*m)[i]); };
            f.set = [m, i](Row &r, const QVariant &v) { (r.*m)[i] = v.value<T>(); };
            m_fields.push_back(std::move(f));
        }
        return *this;
    }

    // A field reached through functions, for rows whose columns are made at run time.
    FieldList &custom(FieldDef def, std::function<QVariant(const Row &)> get,
                      std::function<void(Row &, const QVariant &)> set)
    {
        Field<Row> f;
        static_cast<FieldDef &>(f) = std::move(def);
        f.get = std::move(get);
        f.set = std::move(set);
        m_fields.push_back(std::move(f));
        return *this;
    }

    int size() const { return int(m_fields.size()); }
    const Field<Row> &at(int i) const { return m_fields[std::size_t(i)]; }
    int indexOf(const QString &name) const
    {
        for (int i = 0; i < size(); ++i)
            if (m_fields[std::size_t(i)].name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    const Field<Row> *find(const QString &name) const
    {
        const int i = indexOf(name);
        return i < 0 ? nullptr : &at(i);
    }

private:
    template <class T>
    FieldList &add(const QString &name, FieldType type, int width, T Row::*m)
    {
        Field<Row> f;
        f.name = name;
        f.type = type;
        f.width = width;
        f.get = [m](const Row &r) { return QVariant::fromValue(r.*m); };
        f.set = [m](Row &r, const QVariant &v) { r.*m = v.value<T>(); };
        m_fields.push_back(std::move(f));
        return *this;
    }

    std::vector<Field<Row>> m_fields;
};

// The text cut to a field's width; other values unchanged.
QVariant fitToField(const FieldDef &def, const QVariant &value);

} // namespace platform
