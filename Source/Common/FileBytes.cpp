#include "Common/FileBytes.h"

#include "Common/RegularFile.h"
#include "Common/VgError.h"

#if defined(__unix__)
#include <sys/mman.h>
#endif

namespace {

// Below this size reading costs less than setting up and tearing down a mapping.
constexpr qint64 MappingThreshold = 256 * 1024;

} // namespace

TFileBytes::~TFileBytes()
{
#if defined(__unix__)
    if (m_mapped)
        munmap(m_mapped, static_cast<size_t>(m_mappedSize));
#endif
}

bool TFileBytes::Load(const QString& fileName)
{
    QFile file(fileName);
    if (!OpenRegularFileForReading(file))
        return false;
#if defined(__unix__)
    const qint64 size = file.size();
    if (size >= MappingThreshold) {
        // Private and read-only: the text is decoded from the pages the system already holds,
        // populated in one call rather than one fault at a time.
        void* mapped = mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE | MAP_POPULATE,
                            file.handle(), 0);
        if (mapped != MAP_FAILED) {
            m_mapped = mapped;
            m_mappedSize = size;
            m_bytes = QByteArray::fromRawData(static_cast<const char*>(mapped), size);
            return true;
        }
    }
#endif
    m_bytes = ReadOpenedFile(file);
    return true;
}

QByteArray ReadOpenedFile(QFile& file)
{
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EVgError(QStringLiteral("ファイル \"%1\" を読み込めません。%2").arg(file.fileName(), file.errorString()));
    return data;
}
