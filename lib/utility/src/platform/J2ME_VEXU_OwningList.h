#ifndef J2ME_VEXU_OWNING_LIST_H
#define J2ME_VEXU_OWNING_LIST_H

#include <QList>

// A list of heap records that, while it owns them (the default), deletes each
// record when it is removed with clear() or when the list is destroyed.
//
// Records travel between lists by pointer: a function that passes its
// records on switches its own list's ownership off first, so that exactly one
// list deletes each record:
//
//     mine.setAutoDelete(false);
//     for (T* item : mine) theirs.append(item);
//     mine.clear();            // forgets the pointers, deletes nothing
//
// Not copyable: two lists owning the same records would delete them twice.
template <typename T>
class J2ME_VEXU_OwningList {
public:
    using const_iterator = typename QList<T*>::const_iterator;

    J2ME_VEXU_OwningList() = default;
    ~J2ME_VEXU_OwningList() { clear(); }
    J2ME_VEXU_OwningList(const J2ME_VEXU_OwningList&) = delete;
    J2ME_VEXU_OwningList& operator=(const J2ME_VEXU_OwningList&) = delete;

    // Whether clear() and the destructor delete the records.
    void setAutoDelete(bool on) { autoDelete_ = on; }
    bool autoDelete() const { return autoDelete_; }

    // Takes the record over (while owning); a null pointer is not stored.
    void append(T* item)
    {
        if (item != nullptr)
            items_.append(item);
    }

    // Empties the list, deleting the records while it owns them.
    void clear()
    {
        // Detach first: a record's destructor must not meet a half-cleared list.
        QList<T*> items;
        items.swap(items_);
        if (autoDelete_)
            qDeleteAll(items);
    }

    // Removes one record without deleting it; the caller owns it afterwards.
    T* takeAt(qsizetype i) { return items_.takeAt(i); }

    qsizetype size() const { return items_.size(); }
    qsizetype count() const { return items_.size(); }
    bool isEmpty() const { return items_.isEmpty(); }
    T* at(qsizetype i) const { return items_.at(i); }
    T* operator[](qsizetype i) const { return items_.at(i); }
    T* first() const { return items_.first(); }
    T* last() const { return items_.last(); }

    const_iterator begin() const { return items_.cbegin(); }
    const_iterator end() const { return items_.cend(); }

private:
    QList<T*> items_;
    bool autoDelete_ = true;
};

#endif
