/*
 * Reads album and artist from a file's container metadata with libavformat, opening only paths
 * that stat shows to be regular files.
 */
#include "mediahost/tags/FileTags.h"

#include "mediahost/browse/LocalPath.h"

#include <sys/stat.h>

extern "C" {
#include <libavformat/avformat.h>
}

FileTags readFileTags(const QString& path)
{
    FileTags tags;
    // By the bytes on the stick: a name that is not UTF-8 is shown readable.
    const QByteArray local = localPathOf(path);
    // Stat on the local bytes turns away missing files, pipes and devices before avformat could
    // block on them.
    struct stat status {};
    if (::stat(local.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return tags;
    AVFormatContext* format = nullptr;
    AVDictionary* options = nullptr;
    // The file-only whitelist and explicit file: prefix keep a name containing a colon from being
    // taken as another protocol.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const QByteArray url = "file:" + local;
    const int opened = avformat_open_input(&format, url.constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return tags;
    // Container tags win; otherwise the first stream carrying the key supplies it, and a missing
    // key gives an empty string.
    const auto text = [format](const char* key) {
        if (const AVDictionaryEntry* e = av_dict_get(format->metadata, key, nullptr, 0))
            return QString::fromUtf8(e->value);
        // Ogg keeps its comments with the stream.
        for (unsigned i = 0; i < format->nb_streams; ++i)
            if (const AVDictionaryEntry* e = av_dict_get(format->streams[i]->metadata, key, nullptr, 0))
                return QString::fromUtf8(e->value);
        return QString();
    };
    tags = {text("album"), text("artist")};
    avformat_close_input(&format);
    return tags;
}
