#include "platform/RemoteCommandCenter.h"

void RemoteCommandCenter::setHandler(RemoteCommand command, Handler handler)
{
    m_handlers[index(command)] = std::move(handler);
}

RemoteCommandStatus RemoteCommandCenter::send(const RemoteCommandEvent &event)
{
    const Handler handler = m_handlers[index(event.command)];
    return handler ? handler(event) : RemoteCommandStatus::commandFailed;
}

void RemoteCommandCenter::setEnabled(RemoteCommand command, bool enabled)
{
    bool &flag = m_enabled[index(command)];
    if (flag == enabled)
        return;
    flag = enabled;
    enabledChanged(command);
}
