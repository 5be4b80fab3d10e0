/*
 * Keeps the pending bytes in m_rx sorted by arrival time and moves nowUs forward as reads take
 * them, so the clock never goes back and a time-out always costs the whole window.
 */
#include "support/VirtualLine.h"

#include "link/BridgeBackend.h"

#include <algorithm>

void VirtualLine::schedule(qint64 atUs, const QByteArray& bytes)
{
    for (char c : bytes)
        m_rx.append({atUs, quint8(c)});
    // A stable sort keeps bytes with equal times in scheduling order.
    std::stable_sort(m_rx.begin(), m_rx.end(),
                     [](const Byte& a, const Byte& b) { return a.atUs < b.atUs; });
}

void VirtualLine::dropArrived()
{
    m_rx.erase(
        std::remove_if(m_rx.begin(), m_rx.end(), [this](const Byte& b) { return b.atUs <= nowUs; }),
        m_rx.end());
}

int VirtualLine::read(quint8* buffer, int maxBytes, int& bytesReturned, bool returnEarly)
{
    bytesReturned = 0;
    const qint64 deadline = nowUs + m_readUs;
    if (returnEarly) {
        // A byte arriving exactly at the deadline counts as too late, and the clock jumps to the
        // deadline.
        if (m_rx.isEmpty() || m_rx.first().atUs >= deadline) {
            nowUs = deadline;
            return BridgeBackend::ReadTimedOut;
        }
        nowUs = std::max(nowUs, m_rx.first().atUs);
        while (!m_rx.isEmpty() && m_rx.first().atUs <= nowUs && bytesReturned < maxBytes)
            buffer[bytesReturned++] = m_rx.takeFirst().value;
        return BridgeBackend::Success;
    }
    while (!m_rx.isEmpty() && m_rx.first().atUs < deadline && bytesReturned < maxBytes) {
        nowUs = std::max(nowUs, m_rx.first().atUs);
        buffer[bytesReturned++] = m_rx.takeFirst().value;
    }
    // Only a full buffer succeeds. A partial read still reports a time-out and spends the whole
    // window, with the bytes it got in bytesReturned.
    if (bytesReturned == maxBytes)
        return BridgeBackend::Success;
    nowUs = deadline;
    return BridgeBackend::ReadTimedOut;
}
