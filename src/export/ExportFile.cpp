#include "export/ExportFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cstdio>

ExportFile::ExportFile(const QString& target) : m_target(target)
{
    const QFileInfo info(target);
    // Not created here: the writer creates it, so it gets the usual permissions.
    do {
        m_part = info.dir().filePath(
            QStringLiteral(".%1.%2.part")
                .arg(info.fileName())
                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
    } while (QFileInfo::exists(m_part));
}

ExportFile::~ExportFile()
{
    if (!m_committed)
        QFile::remove(m_part);
}

bool ExportFile::commit()
{
    if (!QFileInfo(m_part).isFile())
        return false;
    bool moved = std::rename(QFile::encodeName(m_part).constData(),
                             QFile::encodeName(m_target).constData()) == 0;
    if (!moved && QFileInfo(m_target).isFile()) {
        // Systems whose rename does not replace an existing file.
        moved = QFile::remove(m_target) && QFile::rename(m_part, m_target);
    }
    if (!moved)
        return false;
    m_committed = true;
    return true;
}
