#include "common/DroppedFiles.h"

#include "common/NativePath.h"

#include <QMimeData>
#include <QUrl>

namespace droppedfiles {

std::optional<QStringList> localFiles(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return std::nullopt;
    QStringList files;
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            return std::nullopt;
        QString path = url.toLocalFile();
        // Bytes of the name that are no UTF-8 stay percent-encoded in the
        // address: they are taken from there as they are.
        if (nativepath::mayHaveLostBytes(path) && url.host().isEmpty())
            path = nativepath::decode(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
        files.append(path);
    }
    return files;
}

}   // namespace droppedfiles
