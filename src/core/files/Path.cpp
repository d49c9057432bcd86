#include "files/Path.h"

#include "files/FileNames.h"

#include <atomic>
#include <mutex>

namespace files {

// A form once set is never changed; its flag, set after it, says it may be read. Copies of a
// path may be read on several threads, so a missing form is worked out under a lock.
struct PathForms {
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

using Flag = std::atomic<bool> PathForms::*;
template <typename Form>
using Member = Form PathForms::*;

// The form as forms hold it, worked out by make unless it is there already.
template <typename Form, typename Make>
const Form &Kept(const std::shared_ptr<PathForms> &forms, Flag ready, Member<Form> form, Make make)
{
    static const Form none;
    if (!forms)
        return none;
    PathForms &f = *forms;
    if (!(f.*ready).load(std::memory_order_acquire)) {
        const std::lock_guard lock(workingOut);
        if (!(f.*ready).load(std::memory_order_relaxed)) {
            f.*form = make(f);
            (f.*ready).store(true, std::memory_order_release);
        }
    }
    return f.*form;
}

// The form when forms hold it already, else null.
template <typename Form>
const Form *AtHand(const std::shared_ptr<PathForms> &forms, Flag ready, Member<Form> form)
{
    static const Form none;
    if (!forms)
        return &none;
    return ((*forms).*ready).load(std::memory_order_acquire) ? &((*forms).*form) : nullptr;
}

template <typename Form>
void Set(PathForms &forms, Flag ready, Member<Form> form, Form value)
{
    forms.*form = std::move(value);
    (forms.*ready).store(true, std::memory_order_relaxed);
}

} // namespace

Path::Path(QString name) : forms_(std::make_shared<PathForms>())
{
    Set(*forms_, &PathForms::hasString, &PathForms::string, std::move(name));
}

Path::Path(std::shared_ptr<PathForms> forms) : forms_(std::move(forms)) {}

Path Path::FromBytes(QByteArray bytes)
{
    auto forms = std::make_shared<PathForms>();
    Set(*forms, &PathForms::hasBytes, &PathForms::bytes, std::move(bytes));
    return Path(std::move(forms));
}

// A path without its bytes was made from its string, which is there from the start; and the
// other way round.
const QByteArray &Path::Bytes() const
{
    return Kept(forms_, &PathForms::hasBytes, &PathForms::bytes, [](const PathForms &f) {
        conversions.fetch_add(1, std::memory_order_relaxed);
        return NameBytes(f.string);
    });
}

const QString &Path::String() const
{
    return Kept(forms_, &PathForms::hasString, &PathForms::string, [](const PathForms &f) {
        conversions.fetch_add(1, std::memory_order_relaxed);
        return NameFromBytes(f.bytes);
    });
}

const QString &Path::Readable() const
{
    const QString &string = String(); // before the lock, which String may take itself
    return Kept(forms_, &PathForms::hasReadable, &PathForms::readable,
                [&string](const PathForms &) { return ReadableName(string); });
}

bool Path::IsEmpty() const
{
    if (const QString *string = AtHand(forms_, &PathForms::hasString, &PathForms::string))
        return string->isEmpty();
    return Bytes().isEmpty();
}

Path Path::Derived(const Path &from, BytesPart onBytes, StringPart onString)
{
    auto forms = std::make_shared<PathForms>();
    if (const QByteArray *bytes = AtHand(from.forms_, &PathForms::hasBytes, &PathForms::bytes))
        Set(*forms, &PathForms::hasBytes, &PathForms::bytes, onBytes(*bytes));
    if (const QString *string = AtHand(from.forms_, &PathForms::hasString, &PathForms::string))
        Set(*forms, &PathForms::hasString, &PathForms::string, onString(*string));
    return Path(std::move(forms));
}

Path Path::Derived(const Path &a, const Path &b, BytesJoin onBytes, StringJoin onString)
{
    auto forms = std::make_shared<PathForms>();
    const QString *aString = AtHand(a.forms_, &PathForms::hasString, &PathForms::string);
    const QString *bString = AtHand(b.forms_, &PathForms::hasString, &PathForms::string);
    const bool bothBytes = AtHand(a.forms_, &PathForms::hasBytes, &PathForms::bytes) &&
                           AtHand(b.forms_, &PathForms::hasBytes, &PathForms::bytes);
    if (aString && bString)
        Set(*forms, &PathForms::hasString, &PathForms::string, onString(*aString, *bString));
    if (bothBytes || !(aString && bString))
        Set(*forms, &PathForms::hasBytes, &PathForms::bytes, onBytes(a.Bytes(), b.Bytes()));
    return Path(std::move(forms));
}

qint64 Path::Conversions() { return conversions.load(std::memory_order_relaxed); }

} // namespace files
