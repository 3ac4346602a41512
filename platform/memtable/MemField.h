#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <type_traits>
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

// Order of two stored values of a field of this type: texts without regard to case, numbers and
// flags by value. A text held by the variants is compared in place, without a copy.
int compareFieldValues(FieldType type, const QVariant &a, const QVariant &b);

// Order of two typed values (texts: use compareTexts).
template <class T>
int compareValues(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}
inline int compareTexts(const QString &a, const QString &b)
{
    // Equal texts are common among sorted rows (one department, one day) and cheap to see.
    if (a == b)
        return 0;
    return a.compare(b, Qt::CaseInsensitive);
}

// A field of a typed row: its definition plus how to read and write it on the row, how two rows
// compare on it and how a text is cut to its width. Fields made from a member compare and cut the
// member itself; sorting and appending never go through QVariant for them.
template <class Row>
struct Field : FieldDef {
    std::function<QVariant(const Row &)> get;
    std::function<void(Row &, const QVariant &)> set;
    std::function<int(const Row &, const Row &)> compare;
    std::function<void(Row &)> fit; // empty unless the field is a text with a width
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
            f.compare = [m, i](const Row &a, const Row &b) { return compareMember((a.*m)[i], (b.*m)[i]); };
            if constexpr (std::is_same_v<T, QString>)
                f.fit = fitter(width, [m, i](Row &r) -> QString & { return (r.*m)[i]; });
            m_fields.push_back(std::move(f));
        }
        return *this;
    }

    // A field reached through functions, for rows whose columns are made at run time. Without a
    // compare function, rows compare on the values get() gives.
    FieldList &custom(FieldDef def, std::function<QVariant(const Row &)> get,
                      std::function<void(Row &, const QVariant &)> set,
                      std::function<int(const Row &, const Row &)> compare = nullptr)
    {
        Field<Row> f;
        static_cast<FieldDef &>(f) = std::move(def);
        f.get = std::move(get);
        f.set = std::move(set);
        if (compare) {
            f.compare = std::move(compare);
        } else {
            f.compare = [type = f.type, get = f.get](const Row &a, const Row &b) {
                return compareFieldValues(type, get(a), get(b));
            };
        }
        if (f.type == FieldType::Text && f.width > 0) {
            f.fit = [width = f.width, get = f.get, set = f.set](Row &r) {
                const QString s = get(r).toString();
                if (s.size() > width)
                    set(r, QVariant(s.left(width)));
            };
        }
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
        f.compare = [m](const Row &a, const Row &b) { return compareMember(a.*m, b.*m); };
        if constexpr (std::is_same_v<T, QString>)
            f.fit = fitter(width, [m](Row &r) -> QString & { return r.*m; });
        m_fields.push_back(std::move(f));
        return *this;
    }

    template <class T>
    static int compareMember(const T &a, const T &b)
    {
        if constexpr (std::is_same_v<T, QString>)
            return compareTexts(a, b);
        else
            return compareValues(a, b);
    }

    // Cuts the text a member access gives to width; nothing for a field without width.
    template <class Access>
    static std::function<void(Row &)> fitter(int width, Access text)
    {
        if (width <= 0)
            return nullptr;
        return [width, text](Row &r) {
            QString &s = text(r);
            if (s.size() > width)
                s.truncate(width);
        };
    }

    std::vector<Field<Row>> m_fields;
};

// The text cut to a field's width; other values unchanged.
QVariant fitToField(const FieldDef &def, const QVariant &value);

} // namespace platform
