/*
 * Fills an Identity from stat on the path's native encoding; an empty path or a failed stat gives
 * nothing.
 */
#include "document/FileIdentity.h"

#include "common/NativePath.h"

#include <sys/stat.h>

namespace fileidentity {

std::optional<Identity> of(const QString &path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(nativepath::encode(path).constData(), &st) != 0)
        return std::nullopt;
    Identity identity;
    identity.device = quint64(st.st_dev);
    identity.inode = quint64(st.st_ino);
    // Seconds and nanoseconds join into one count, so two changes within the same second still
    // compare unequal.
    identity.modifiedNs = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + qint64(st.st_mtim.tv_nsec);
    identity.size = qint64(st.st_size);
    return identity;
}

}   // namespace fileidentity
