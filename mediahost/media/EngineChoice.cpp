#include "mediahost/media/EngineChoice.h"

#include <QStringList>
#include <QVector>

QString engineName(PlayerEngine engine)
{
    switch (engine) {
    case PlayerEngine::Library: return QStringLiteral("ZBplayer");
    case PlayerEngine::External: return QStringLiteral("Mplayer");
    case PlayerEngine::None: break;
    }
    return QStringLiteral("NULL");
}

EngineChoice engineForDecoder(const QString& decoder, const QString& suffix)
{
    struct Row {
        const char* decoder;
        QStringList suffixes; // empty: any
        EngineChoice choice;
    };
    // The first row that fits decides.
    static const QVector<Row> rows{
        {"ffaac", {"aac"}, {PlayerEngine::Library, StreamKind::Aac}},
        {"ffaac", {"m4a"}, {PlayerEngine::Library, StreamKind::Mp4}},
        {"ffaac", {}, {}},
        {"ffdca", {}, {PlayerEngine::External, std::nullopt}},
        {"ffac3", {}, {PlayerEngine::Library, StreamKind::Ac3}},
        {"pcm", {"wav"}, {PlayerEngine::Library, StreamKind::Plain}},
        {"pcm", {"aiff", "MP3", "aif"}, {PlayerEngine::External, std::nullopt}},
        {"ffmp3float", {"m4a", "wav"}, {PlayerEngine::External, std::nullopt}},
        {"ffvorbis", {}, {PlayerEngine::External, std::nullopt}},
        {"ffwmall", {}, {PlayerEngine::External, std::nullopt}},
        {"ffwmav2", {}, {PlayerEngine::External, std::nullopt}},
        {"ffalac", {}, {PlayerEngine::External, std::nullopt}},
    };
    for (const Row& row : rows) {
        if (decoder == QLatin1String(row.decoder) && (row.suffixes.isEmpty() || row.suffixes.contains(suffix)))
            return row.choice;
    }
    return {};
}
