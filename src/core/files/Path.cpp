#include "files/Path.h"

#include "files/FileNames.h"

#include <atomic>
#include <mutex>

namespace files {

// A form once set is never changed; its flag, set after it, says it may be read. Copies of a
// path may be read on several threads, so a missing form is worked out under a lock.
struct Path::Forms {
    QByteArray bytes;
    QString string;
    QString readable;
    std::atomic<bool> hasBytes{false};
    std::atomic<bool> hasString{false};
    std::atomic<bool> hasReadable{false};
};

namespace {

std::mutex workingOut;
std::atomic<qint64> conversions{0};

// form, worked out by make unless it is there already.
template <typename Form, typename Make>
const Form &Kept(std::atomic<bool> &ready, Form &form, Make make)
{
    if (!ready.load(std::memory_order_acquire)) {
        const std::lock_guard lock(workingOut);
        if (!ready.load(std::memory_order_relaxed)) {
            form = make();
            ready.store(true, std::memory_order_release);
        }
    }
    return form;
}

} // namespace

Path::Path(QString name) : forms_(std::make_shared<Forms>())
{
    forms_->string = std::move(name);
    forms_->hasString.store(true, std::memory_order_relaxed);
}

Path::Path(std::shared_ptr<Forms> forms) : forms_(std::move(forms)) {}

Path Path::FromBytes(QByteArray bytes)
{
    auto forms = std::make_shared<Forms>();
    forms->bytes = std::move(bytes);
    forms->hasBytes.store(true, std::memory_order_relaxed);
    return Path(std::move(forms));
}

const QByteArray &Path::Bytes() const
{
    static const QByteArray none;
    if (!forms_)
        return none;
    Forms &f = *forms_;
    // Without its bytes a path was made from its string, which is there from the start.
    return Kept(f.hasBytes, f.bytes, [&f] {
        conversions.fetch_add(1, std::memory_order_relaxed);
        return NameBytes(f.string);
    });
}

const QString &Path::String() const
{
    static const QString none;
    if (!forms_)
        return none;
    Forms &f = *forms_;
    return Kept(f.hasString, f.string, [&f] {
        conversions.fetch_add(1, std::memory_order_relaxed);
        return NameFromBytes(f.bytes);
    });
}

const QString &Path::Readable() const
{
    static const QString none;
    if (!forms_)
        return none;
    const QString &string = String(); // before the lock, which String may take itself
    return Kept(forms_->hasReadable, forms_->readable, [&string] { return ReadableName(string); });
}

bool Path::IsEmpty() const
{
    if (const QString *string = StringAtHand())
        return string->isEmpty();
    return Bytes().isEmpty();
}

const QByteArray *Path::BytesAtHand() const
{
    static const QByteArray none;
    if (!forms_)
        return &none;
    return forms_->hasBytes.load(std::memory_order_acquire) ? &forms_->bytes : nullptr;
}

const QString *Path::StringAtHand() const
{
    static const QString none;
    if (!forms_)
        return &none;
    return forms_->hasString.load(std::memory_order_acquire) ? &forms_->string : nullptr;
}

Path Path::Derived(const Path &from, BytesPart onBytes, StringPart onString)
{
    auto forms = std::make_shared<Forms>();
    if (const QByteArray *bytes = from.BytesAtHand()) {
        forms->bytes = onBytes(*bytes);
        forms->hasBytes.store(true, std::memory_order_relaxed);
    }
    if (const QString *string = from.StringAtHand()) {
        forms->string = onString(*string);
        forms->hasString.store(true, std::memory_order_relaxed);
    }
    return Path(std::move(forms));
}

Path Path::Derived(const Path &a, const Path &b, BytesJoin onBytes, StringJoin onString)
{
    auto forms = std::make_shared<Forms>();
    const QByteArray *aBytes = a.BytesAtHand();
    const QByteArray *bBytes = b.BytesAtHand();
    const QString *aString = a.StringAtHand();
    const QString *bString = b.StringAtHand();
    if (aString && bString) {
        forms->string = onString(*aString, *bString);
        forms->hasString.store(true, std::memory_order_relaxed);
    }
    if ((aBytes && bBytes) || !forms->hasString.load(std::memory_order_relaxed)) {
        forms->bytes = onBytes(a.Bytes(), b.Bytes());
        forms->hasBytes.store(true, std::memory_order_relaxed);
    }
    return Path(std::move(forms));
}

qint64 Path::Conversions() { return conversions.load(std::memory_order_relaxed); }

} // namespace files
