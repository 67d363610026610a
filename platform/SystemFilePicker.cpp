#include "platform/SystemFilePicker.h"

namespace {

std::shared_ptr<SystemFilePicker> &slot()
{
    static std::shared_ptr<SystemFilePicker> picker;
    return picker;
}

} // namespace

std::shared_ptr<SystemFilePicker> SystemFilePicker::current()
{
    return slot();
}

std::shared_ptr<SystemFilePicker> SystemFilePicker::install(std::shared_ptr<SystemFilePicker> picker)
{
    std::swap(slot(), picker);
    return picker;
}
