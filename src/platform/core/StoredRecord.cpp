#include "platform/core/StoredRecord.h"

namespace storedrecord {

namespace {
std::function<void()> &hook()
{
    static std::function<void()> h;
    return h;
}
} // namespace

void setCheckedHook(std::function<void()> h)
{
    hook() = std::move(h);
}

void checked()
{
    if (hook())
        hook()();
}

} // namespace storedrecord
