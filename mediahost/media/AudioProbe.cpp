#include "mediahost/media/AudioProbe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <filesystem>
#include <memory>

#include <unistd.h>

namespace {

// Damaged packets read past before the file is taken for one without sound.
constexpr int MaxPacketsWithoutSound = 200;

struct CloseInput {
    void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
struct FreeDecoder {
    void operator()(AVCodecContext* decoder) const { avcodec_free_context(&decoder); }
};
struct FreePacket {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FreeFrame {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

bool isReadableFile(const QByteArray& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path.toStdString(), error) && ::access(path.constData(), R_OK) == 0;
}

// Only the local file: a path is never taken for a URL of another protocol.
std::unique_ptr<AVFormatContext, CloseInput> openFile(const QByteArray& path)
{
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* format = nullptr;
    const int opened = avformat_open_input(&format, ("file:" + path).constData(), nullptr, &options);
    av_dict_free(&options);
    return std::unique_ptr<AVFormatContext, CloseInput>(opened < 0 ? nullptr : format);
}

bool decodesAFrame(AVFormatContext* format, int stream, AVCodecContext* decoder)
{
    const std::unique_ptr<AVPacket, FreePacket> packet(av_packet_alloc());
    const std::unique_ptr<AVFrame, FreeFrame> frame(av_frame_alloc());
    if (!packet || !frame)
        return false;
    for (int read = 0; read < MaxPacketsWithoutSound; ++read) {
        const bool ended = av_read_frame(format, packet.get()) < 0;
        if (!ended && packet->stream_index != stream) {
            av_packet_unref(packet.get());
            continue;
        }
        // At the end, what the decoder still holds. A decoder may take a few
        // packets before its first frame (Vorbis gives none for the first).
        avcodec_send_packet(decoder, ended ? nullptr : packet.get());
        av_packet_unref(packet.get());
        while (avcodec_receive_frame(decoder, frame.get()) == 0)
            if (frame->nb_samples > 0)
                return true;
        if (ended)
            return false;
    }
    return false;
}

} // namespace

bool hasPlayableAudio(const QByteArray& path)
{
    if (!isReadableFile(path))
        return false;
    const std::unique_ptr<AVFormatContext, CloseInput> format = openFile(path);
    if (!format || avformat_find_stream_info(format.get(), nullptr) < 0)
        return false;
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream < 0 || !codec)
        return false;
    const std::unique_ptr<AVCodecContext, FreeDecoder> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), format->streams[stream]->codecpar) < 0
        || avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return false;
    return decodesAFrame(format.get(), stream, decoder.get());
}
