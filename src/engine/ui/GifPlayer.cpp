/*
 * Loads a GIF on a worker thread, then plays it into a texture from the per-frame update. Init()
 * starts the worker with a shared Job, OnUpdate() polls the job's done flag, and Adopt() joins the
 * thread, takes the frames and makes the texture. After that OnUpdate() runs the clock and
 * ShowFrame() uploads the pixels. The Job is what the two threads share: result and error belong
 * to the worker until done is set, and to the component afterwards.
 */
#include "engine/ui/GifPlayer.h"

#include <nlohmann/json.hpp>

#include <iterator>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/data/FileRead.h"
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace eng {

ENG_REGISTER_COMPONENT(GifPlayer);

namespace {
bool ReadSmallFile(const std::string& file, std::vector<std::uint8_t>& out, std::string& error) {
    auto r = ReadRegularFile(file, FileKind::Asset);
    if (!r) {
        error = r.why;
        return false;
    }
    out.assign(r.bytes.begin(), r.bytes.end());
    return true;
}
}  // namespace

GifPlayer::~GifPlayer() {
    StopWorker();
}

void GifPlayer::Reflect(FieldVisitor& v) {
    v.Field("path", path);
    v.Field("autoPlay", autoPlay);
    v.Field("loop", loop);
}

void GifPlayer::DumpState(nlohmann::json& out) const {
    static const char* names[] = {"Idle", "Loading", "Ready", "Failed"};
    out["path"] = path;
    out["state"] = names[static_cast<int>(mState)];
    out["frame"] = mFrame;
    out["frames"] = FrameCount();
    out["playing"] = mPlaying;
}

int GifPlayer::FrameCount() const {
    return mAnim ? static_cast<int>(mAnim->frames.size()) : 0;
}

void GifPlayer::StopWorker() {
    // The flag is handed only to the decoder, so the join can still wait for a file read to
    // finish. A second call does nothing, which lets both OnDestroy() and the destructor come
    // here.
    if (mJob) mJob->cancel = true;
    if (mWorker.joinable()) mWorker.join();
    mJob.reset();
}

void GifPlayer::OnDestroy() {
    StopWorker();
}

void GifPlayer::Init() {
    // The old thread must be joined first: assigning to a std::thread that is still joinable ends
    // the program.
    StopWorker();
    mAnim.reset();
    mFrame = 0;
    mLoopsDone = 0;
    mFrameTime = 0;
    mPlaying = false;
    mState = State::Loading;
    auto job = std::make_shared<Job>();
    mJob = job;
    // The path is copied into the lambda, so changing the field during a load does not race with
    // the worker.
    mWorker = std::thread([job, file = path] {
        std::vector<std::uint8_t> bytes;
        std::string why;
        if (ReadSmallFile(file, bytes, why)) {
            job->result = GifDecoder::Decode(bytes.data(), bytes.size(), why, {}, &job->cancel);
        }
        job->error = std::move(why);
        // Set last, with release order: the acquire load in OnUpdate() then also sees the finished
        // result and error.
        job->done.store(true, std::memory_order_release);
    });
}

void GifPlayer::Adopt() {
    if (mWorker.joinable()) mWorker.join();
    // Leaves mJob null, so the same job is not adopted twice.
    auto job = std::move(mJob);
    if (!job->result) {
        mState = State::Failed;
        Log::Error("GifPlayer on '{}': {} {}", Owner()->Name(), path, job->error);
        return;
    }
    // A result can come with an error text; the frames are still used and the text becomes a
    // warning.
    if (!job->error.empty())
        Log::Warn("GifPlayer on '{}': {}: {}", Owner()->Name(), path, job->error);
    mAnim = std::move(job->result);
    mTexture = std::make_shared<Texture2D>(mAnim->width, mAnim->height, TextureFormat::RGBA8);
    mTexture->name = path;
    if (auto* image = Owner()->GetComponent<RawImage>())
        image->texture = mTexture;
    else
        Log::Warn("GifPlayer on '{}': no RawImage on the object to show {}", Owner()->Name(), path);
    mState = State::Ready;
    ShowFrame(0);
    mPlaying = autoPlay;
}

void GifPlayer::ShowFrame(int index) {
    mFrame = index;
    mFrameTime = 0;
    auto& rgba = mAnim->frames[static_cast<std::size_t>(index)].rgba;
    mTexture->SetPixels(rgba.data(), rgba.size());
}

void GifPlayer::OnUpdate() {
    if (mState == State::Loading && mJob && mJob->done.load(std::memory_order_acquire)) Adopt();
    if (mState != State::Ready || !mPlaying || mAnim->frames.size() < 2) return;
    mFrameTime += Time::UnscaledDeltaTime();
    // A long frame (a hitch, a slow machine) skips frames rather than slowing the animation.
    int frame = mFrame;
    // With delays of 0.1 s and 0.25 s elapsed, the loop passes two frames and leaves 0.05 s on the
    // third.
    double t = mFrameTime;
    // The cap ends the loop even if the delays are all zero.
    for (int guard = 0; guard < 10000; ++guard) {
        float delay = mAnim->frames[static_cast<std::size_t>(frame)].delaySeconds;
        if (t < delay) break;
        t -= delay;
        if (++frame >= FrameCount()) {
            ++mLoopsDone;
            // Counted each time the last frame's delay runs out, so a loopCount of 3 stops after
            // the third pass; 0 means no limit.
            if (!loop && mAnim->loopCount != 0 && mLoopsDone >= mAnim->loopCount) {
                mPlaying = false;  // stays on the last frame
                frame = FrameCount() - 1;
                break;
            }
            frame = 0;
        }
    }
    if (frame != mFrame) ShowFrame(frame);
    // ShowFrame() zeroes the clock, so the remainder has to be stored after it or playback would
    // drift.
    mFrameTime = t;
}

}  // namespace eng
