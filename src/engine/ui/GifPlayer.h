#pragma once
// Plays an animated GIF from a local file in the RawImage on the same object. Init() reads
// and decodes the file on a worker thread (a large preview never stalls a frame); once the
// frames are there the image shows them, each for its own delay, in real time (a paused
// game keeps its previews moving). A file that cannot be read or decoded is logged with its
// path and leaves the image as it was.
//
// Fields: "path" (full path of a local file), "autoPlay" (start once loaded, default true),
// "loop" (play forever whatever the file says; default false: as often as the file says,
// which is forever for a file that loops and once for one that does not, a GIF87a file
// among them; a finished animation stays on its last frame).

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/core/Component.h"
#include "engine/render/GifDecoder.h"

namespace eng {

class RawImage;
class Texture2D;

class GifPlayer : public Component {
    ENG_COMPONENT(GifPlayer)
public:
    enum class State { Idle, Loading, Ready, Failed };

    std::string path;
    bool autoPlay = true;
    bool loop = false;

    ~GifPlayer() override;

    // Starts loading `path` (again); the previous animation is dropped.
    void Init();
    void Play() { mPlaying = true; }
    void Pause() { mPlaying = false; }
    bool IsPlaying() const { return mPlaying; }
    State GetState() const { return mState; }
    // The frame on screen (0 before the first), and how many the file has.
    int CurrentFrame() const { return mFrame; }
    int FrameCount() const;
    // The texture the image shows (made when the frames arrive).
    const std::shared_ptr<Texture2D>& GetTexture() const { return mTexture; }

    void Reflect(FieldVisitor& v) override;
    void DumpState(nlohmann::json& out) const override;

protected:
    void OnUpdate() override;
    void OnDestroy() override;

private:
    struct Job {
        std::atomic<bool> cancel{false};
        std::atomic<bool> done{false};
        std::optional<GifAnimation> result;
        std::string error;
    };
    void StopWorker();
    void Adopt();
    void ShowFrame(int index);

    State mState = State::Idle;
    std::shared_ptr<Job> mJob;
    std::thread mWorker;
    std::optional<GifAnimation> mAnim;
    std::shared_ptr<Texture2D> mTexture;
    bool mPlaying = false;
    int mFrame = 0;
    int mLoopsDone = 0;
    double mFrameTime = 0;  // real seconds the current frame has been up
};

}  // namespace eng
