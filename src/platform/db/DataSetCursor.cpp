#include "platform/db/DataSetPrivate.h"
#include "platform/text/TurkishCase.h"

namespace tov::db {

// ====================================================================== cursor

void DataSet::checkActive() const
{
    if (!isActive())
        throw DbError(ErrorKind::Other, QStringLiteral("Veri kümesi kapalıyken bu işlem yapılamaz."));
}

void DataSet::checkBrowseMode()
{
    checkActive();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) {
        if (modified_)
            post();
        else
            cancel();
    }
}

bool DataSet::eof() const
{
    if (!isActive())
        return true;
    return eof_;
}

bool DataSet::isEmpty() const { return !isActive() || !ensureVisible(1); }

void DataSet::first()
{
    scroll(
        [&] {
            cur_ = 0;
            bof_ = true;
            eof_ = !ensureVisible(1);
            return true;
        },
        false);
}

void DataSet::next()
{
    scroll(
        [&] {
            if (eof_)
                return false;
            bof_ = false;
            if (ensureVisible(cur_ + 2))
                ++cur_;
            else
                eof_ = true;
            return true;
        },
        true);
}

void DataSet::prior()
{
    scroll(
        [&] {
            if (bof_)
                return false;
            eof_ = false;
            if (cur_ > 0)
                --cur_;
            else
                bof_ = true;
            return true;
        },
        true);
}

void DataSet::last()
{
    scroll(
        [&] {
            fetchAll();
            const int n = visibleCount();
            cur_ = n > 0 ? n - 1 : 0;
            eof_ = true;
            bof_ = n == 0;
            return true;
        },
        false);
}

int DataSet::moveBy(int distance)
{
    int moved = 0;
    scroll(
        [&] {
            if (distance == 0 || (distance > 0 && eof_) || (distance < 0 && bof_))
                return false;
            const int from = cur_;
            if (distance > 0) {
                bof_ = false;
                const int target = cur_ + distance;
                if (ensureVisible(target + 1)) {
                    cur_ = target;
                } else {
                    cur_ = std::max(0, visibleCount() - 1);
                    eof_ = true;
                }
            } else {
                eof_ = false;
                const int target = cur_ + distance;
                if (target >= 0) {
                    cur_ = target;
                } else {
                    cur_ = 0;
                    bof_ = true;
                }
            }
            moved = cur_ - from;
            return true;
        },
        true);
    return moved;
}

int DataSet::recordCount() const
{
    if (!isActive())
        return 0;
    const_cast<DataSet *>(this)->fetchAll();
    return visibleCount();
}

int DataSet::recNo() const
{
    if (!isActive() || visibleCount() == 0)
        return 0;
    return cur_ + 1;
}

void DataSet::setRecNo(int recNo)
{
    checkActive();
    ensureVisible(recNo);
    const int n = visibleCount();
    if (n == 0)
        return;
    const int target = std::clamp(recNo, 1, n) - 1;
    if (target == cur_ && state_ == DataSetState::Browse)
        return;
    scroll(
        [&] {
            cur_ = std::clamp(target, 0, std::max(0, visibleCount() - 1));
            bof_ = eof_ = false;
            return true;
        },
        false);
}

Bookmark DataSet::bookmark() const
{
    if (!isActive() || visibleCount() == 0)
        return {};
    const quint32 id = rowAt(cur_).id;
    Bookmark b(8, Qt::Uninitialized);
    std::memcpy(b.data(), &generation_, 4);
    std::memcpy(b.data() + 4, &id, 4);
    return b;
}

bool DataSet::bookmarkValid(const Bookmark &bookmark) const
{
    if (!isActive() || bookmark.size() != 8)
        return false;
    quint32 gen, id;
    std::memcpy(&gen, bookmark.constData(), 4);
    std::memcpy(&id, bookmark.constData() + 4, 4);
    return gen == generation_ && positionOfNatural(naturalIndexOf(id)) >= 0;
}

void DataSet::gotoBookmark(const Bookmark &bookmark)
{
    checkActive();
    if (!bookmarkValid(bookmark))
        throw DbError(ErrorKind::Other, QStringLiteral("Kayıt bulunamadı: yer imi artık geçerli değil."));
    quint32 id;
    std::memcpy(&id, bookmark.constData() + 4, 4);
    scroll(
        [&] {
            // A pending edit was posted or cancelled meanwhile; the row may have moved.
            const int pos = positionOfNatural(naturalIndexOf(id));
            if (pos < 0)
                throw DbError(ErrorKind::Other, QStringLiteral("Kayıt bulunamadı: yer imi artık geçerli değil."));
            cur_ = pos;
            bof_ = eof_ = false;
            return true;
        },
        false);
}

bool DataSet::locate(const QString &fieldNames, const QVariantList &values, LocateOptions options)
{
    checkActive();
    const QStringList names = splitNames(fieldNames);
    if (names.isEmpty() || names.size() != values.size())
        throw DbError(ErrorKind::Other, QStringLiteral("Aranacak alanlar ile değerlerin sayısı uyuşmuyor: %1").arg(fieldNames));
    QVector<int> cols;
    for (const QString &n : names)
        cols << fieldByName(n).index();
    const bool ci = options.testFlag(LocateOption::CaseInsensitive);
    const bool partial = options.testFlag(LocateOption::PartialKey);
    int found = -1;
    scroll(
        [&] {
            for (int pos = 0; ensureVisible(pos + 1); ++pos) {
                const Row &row = rowAt(pos);
                bool match = true;
                for (int k = 0; match && k < cols.size(); ++k) {
                    const QVariant v = rowValue(row, cols[k]);
                    const QVariant &want = values[k];
                    if (isNullValue(want) || isNullValue(v)) {
                        match = isNullValue(want) && isNullValue(v);
                    } else if (v.typeId() == QMetaType::QString || want.typeId() == QMetaType::QString) {
                        if (isNumber(v) || isTemporal(v)) {
                            match = compareValues(v, want, !ci) == 0;
                        } else {
                            const QString a = v.toString(), b = want.toString();
                            if (partial)
                                match = ci ? tov::text::turkishFold(a).startsWith(tov::text::turkishFold(b)) : a.startsWith(b);
                            else
                                match = ci ? tov::text::turkishCompare(a, b) == 0 : a == b;
                        }
                    } else {
                        match = compareValues(v, want, !ci) == 0;
                    }
                }
                if (match) {
                    found = pos;
                    break;
                }
            }
            if (found < 0)
                return false;
            cur_ = found;
            bof_ = eof_ = false;
            return true;
        },
        true);
    return found >= 0;
}

Field *DataSet::findField(const QString &name)
{
    // Code names fields as they are spelt: that is tried first. Case folding keeps the length of
    // a name, so names of another length are passed over at once.
    for (const auto &f : fields_)
        if (f->fieldName() == name)
            return f.get();
    for (const auto &f : fields_)
        if (f->fieldName().size() == name.size() && f->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field &DataSet::fieldByName(const QString &name)
{
    if (Field *f = findField(name))
        return *f;
    throw DbError(ErrorKind::MissingObject, QStringLiteral("Alan bulunamadı: %1").arg(name));
}


// ====================================================================== hooks

void DataSet::doBeforeOpen()
{
    if (events_.beforeOpen)
        events_.beforeOpen(*this);
}
void DataSet::doAfterOpen()
{
    if (events_.afterOpen)
        events_.afterOpen(*this);
}
void DataSet::doBeforeClose()
{
    if (events_.beforeClose)
        events_.beforeClose(*this);
}
void DataSet::doAfterClose()
{
    if (events_.afterClose)
        events_.afterClose(*this);
}
void DataSet::doBeforeInsert()
{
    if (events_.beforeInsert)
        events_.beforeInsert(*this);
}
void DataSet::doOnNewRecord()
{
    if (events_.onNewRecord)
        events_.onNewRecord(*this);
}
void DataSet::doAfterInsert()
{
    if (events_.afterInsert)
        events_.afterInsert(*this);
}
void DataSet::doBeforeEdit()
{
    if (events_.beforeEdit)
        events_.beforeEdit(*this);
}
void DataSet::doAfterEdit()
{
    if (events_.afterEdit)
        events_.afterEdit(*this);
}
void DataSet::doBeforePost()
{
    if (events_.beforePost)
        events_.beforePost(*this);
}
void DataSet::doAfterPost()
{
    if (events_.afterPost)
        events_.afterPost(*this);
}
void DataSet::doBeforeCancel()
{
    if (events_.beforeCancel)
        events_.beforeCancel(*this);
}
void DataSet::doAfterCancel()
{
    if (events_.afterCancel)
        events_.afterCancel(*this);
}
void DataSet::doBeforeDelete()
{
    if (events_.beforeDelete)
        events_.beforeDelete(*this);
}
void DataSet::doAfterDelete()
{
    if (events_.afterDelete)
        events_.afterDelete(*this);
}
void DataSet::doBeforeScroll()
{
    if (events_.beforeScroll)
        events_.beforeScroll(*this);
}
void DataSet::doAfterScroll()
{
    if (events_.afterScroll)
        events_.afterScroll(*this);
    if (!controlsDisabled())
        emit scrolled();
}
void DataSet::doOnPostError(const DbError &error, PostErrorAction &action)
{
    if (events_.onPostError)
        events_.onPostError(*this, error, action);
}

} // namespace tov::db
