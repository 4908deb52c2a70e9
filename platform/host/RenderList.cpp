#include "platform/host/RenderList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/core/Log.h"
#include "platform/gl/GLTexture.h"

namespace {

// How far back a quad looks for a run of its texture; further runs stay apart (the search would cost more
// than the draw call it saves).
constexpr std::size_t kBatchLookBack = 24;
// Groups bigger than this are tested by their joint bounding box only.
constexpr std::size_t kMemberTestLimit = 32;

CGRect boundsOf(const CGAffineTransform& t, CGSize size) {
    return CGRectApplyAffineTransform(CGRectMake(0, 0, size.width, size.height), t);
}

bool overlaps(const CGRect& a, const CGRect& b) {
    // Quads that only share an edge cover different pixels (the rasteriser gives an edge's pixels to one
    // side); the tolerance only absorbs rounding in the transforms.
    constexpr CGFloat rounding = 1e-9;
    return a.origin.x < b.origin.x + b.size.width - rounding &&
           b.origin.x < a.origin.x + a.size.width - rounding &&
           a.origin.y < b.origin.y + b.size.height - rounding &&
           b.origin.y < a.origin.y + a.size.height - rounding;
}

struct Hasher {
    std::uint64_t h = 1469598103934665603ull;
    void bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 1099511628211ull;
        }
    }
    void number(double v) { bytes(&v, sizeof v); }
    void integer(std::uint64_t v) { bytes(&v, sizeof v); }
};

} // namespace

void RenderList::clear() {
    commands_.clear();
    maskDepth_ = 0;
    background_ = UIColor::blackColor();
}

void RenderList::addQuad(const std::shared_ptr<GLTexture>& texture, std::uint64_t contentId,
                         const CGAffineTransform& transform, CGSize size, CGFloat alpha,
                         const UIColor& blendColor, CGFloat colorBlendFactor, CGRect textureRect,
                         CompositorBlendMode blendMode) {
    if (!texture || size.width == 0 || size.height == 0) return;
    if (!(alpha > 0) && blendMode != CompositorBlendMode::Replace && maskDepth_ == 0) return;
    RenderCommand c;
    c.kind = RenderCommand::Kind::Quad;
    c.blendMode = blendMode;
    c.texture = texture;
    c.contentId = contentId;
    c.transform = transform;
    c.size = size;
    c.alpha = alpha;
    c.color = blendColor;
    c.colorBlendFactor = colorBlendFactor;
    c.textureRect = textureRect;
    c.bounds = boundsOf(transform, size);
    commands_.push_back(std::move(c));
}

void RenderList::addSolid(const UIColor& color, const CGAffineTransform& transform, CGSize size,
                          CGFloat alpha, CompositorBlendMode blendMode) {
    if (size.width == 0 || size.height == 0) return;
    if (!(alpha * color.alpha() > 0) && blendMode != CompositorBlendMode::Replace && maskDepth_ == 0) return;
    RenderCommand c;
    c.kind = RenderCommand::Kind::Quad;
    c.blendMode = blendMode;
    c.transform = transform;
    c.size = size;
    c.alpha = alpha;
    c.color = color;
    c.bounds = boundsOf(transform, size);
    commands_.push_back(std::move(c));
}

void RenderList::pushClipQuad(const CGAffineTransform& transform, CGSize size) {
    RenderCommand c;
    c.kind = RenderCommand::Kind::PushClipQuad;
    c.transform = transform;
    c.size = size;
    commands_.push_back(std::move(c));
}

void RenderList::beginMask(CGFloat threshold) {
    RenderCommand c;
    c.kind = RenderCommand::Kind::BeginMask;
    c.threshold = threshold;
    commands_.push_back(std::move(c));
    ++maskDepth_;
}

void RenderList::endMask() {
    if (maskDepth_ == 0) {
        TLOG_ERROR("RenderList endMask without beginMask");
        return;
    }
    --maskDepth_;
    RenderCommand c;
    c.kind = RenderCommand::Kind::EndMask;
    commands_.push_back(std::move(c));
}

void RenderList::popClip() {
    RenderCommand c;
    c.kind = RenderCommand::Kind::PopClip;
    commands_.push_back(std::move(c));
}

void RenderList::batchByTexture() {
    struct Group {
        const GLTexture* texture;
        CompositorBlendMode blendMode;
        CGRect bounds;
        std::vector<std::size_t> members;
    };
    std::vector<RenderCommand> out;
    out.reserve(commands_.size());
    std::vector<Group> groups;
    auto flushGroups = [&] {
        for (const auto& g : groups)
            for (std::size_t i : g.members)
                out.push_back(std::move(commands_[i]));
        groups.clear();
    };
    int maskDepth = 0;
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        RenderCommand& c = commands_[i];
        if (c.kind != RenderCommand::Kind::Quad || maskDepth > 0) {
            flushGroups();
            if (c.kind == RenderCommand::Kind::BeginMask) ++maskDepth;
            if (c.kind == RenderCommand::Kind::EndMask) --maskDepth;
            out.push_back(std::move(c));
            continue;
        }
        const GLTexture* texture = c.texture.get(); // nullptr: the compositor's one white texture
        std::size_t target = groups.size();
        const std::size_t stop = groups.size() > kBatchLookBack ? groups.size() - kBatchLookBack : 0;
        for (std::size_t g = groups.size(); g-- > stop;) {
            Group& group = groups[g];
            if (group.texture == texture && group.blendMode == c.blendMode) {
                target = g;
                break;
            }
            if (!overlaps(group.bounds, c.bounds)) continue;
            bool blocked = group.members.size() > kMemberTestLimit;
            for (std::size_t m = 0; !blocked && m < group.members.size(); ++m)
                blocked = overlaps(commands_[group.members[m]].bounds, c.bounds);
            if (blocked) break;
        }
        if (target == groups.size()) {
            groups.push_back(Group{texture, c.blendMode, c.bounds, {i}});
        } else {
            groups[target].members.push_back(i);
            groups[target].bounds = CGRectUnion(groups[target].bounds, c.bounds);
        }
    }
    flushGroups();
    commands_ = std::move(out);
}

void RenderList::dropHiddenByBackground(CGSize frame) {
    const CGRect whole = CGRectMake(0, 0, frame.width, frame.height);
    auto axisAligned = [](const CGAffineTransform& t) { return t.b == 0 && t.c == 0; };
    std::optional<std::size_t> cover;
    std::vector<bool> clipsCoverFrame; // one per clip pushed: does it leave the whole frame?
    int maskDepth = 0;
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        const RenderCommand& c = commands_[i];
        switch (c.kind) {
        case RenderCommand::Kind::PushClipQuad:
            clipsCoverFrame.push_back(axisAligned(c.transform) &&
                                      CGRectContainsRect(boundsOf(c.transform, c.size), whole));
            break;
        case RenderCommand::Kind::BeginMask:
            ++maskDepth;
            break;
        case RenderCommand::Kind::EndMask:
            --maskDepth;
            clipsCoverFrame.push_back(false);
            break;
        case RenderCommand::Kind::PopClip:
            if (!clipsCoverFrame.empty()) clipsCoverFrame.pop_back();
            break;
        case RenderCommand::Kind::Quad: {
            const bool unclipped =
                std::all_of(clipsCoverFrame.begin(), clipsCoverFrame.end(), [](bool b) { return b; });
            const bool opaque =
                !c.texture && c.alpha >= 1 && c.color.alpha() >= 1 &&
                (c.blendMode == CompositorBlendMode::Alpha || c.blendMode == CompositorBlendMode::Replace);
            if (maskDepth == 0 && unclipped && opaque && axisAligned(c.transform) &&
                CGRectContainsRect(c.bounds, whole)) {
                cover = i;
            }
            break;
        }
        }
    }
    if (!cover) return;
    background_ = commands_[*cover].color;
    std::vector<RenderCommand> kept;
    kept.reserve(commands_.size() - *cover);
    maskDepth = 0;
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        RenderCommand& c = commands_[i];
        if (c.kind == RenderCommand::Kind::BeginMask) ++maskDepth;
        if (c.kind == RenderCommand::Kind::EndMask) --maskDepth;
        // Mask quads stay: they shape clips that later quads may still be drawn under.
        if (i <= *cover && c.kind == RenderCommand::Kind::Quad && maskDepth == 0) continue;
        kept.push_back(std::move(c));
    }
    commands_ = std::move(kept);
}

std::uint64_t RenderList::signature() const {
    Hasher h;
    h.number(background_.red());
    h.number(background_.green());
    h.number(background_.blue());
    h.number(background_.alpha());
    for (const auto& c : commands_) {
        h.integer(std::uint64_t(c.kind) | std::uint64_t(c.blendMode) << 8);
        switch (c.kind) {
        case RenderCommand::Kind::Quad:
            h.integer(c.texture ? c.contentId | 1 : 0);
            h.integer(std::uint64_t(reinterpret_cast<std::uintptr_t>(c.texture.get())));
            h.number(c.alpha);
            h.number(c.color.red());
            h.number(c.color.green());
            h.number(c.color.blue());
            h.number(c.color.alpha());
            h.number(c.colorBlendFactor);
            h.bytes(&c.textureRect, sizeof c.textureRect);
            [[fallthrough]];
        case RenderCommand::Kind::PushClipQuad:
            h.bytes(&c.transform, sizeof c.transform);
            h.bytes(&c.size, sizeof c.size);
            break;
        case RenderCommand::Kind::BeginMask:
            h.number(c.threshold);
            break;
        case RenderCommand::Kind::EndMask:
        case RenderCommand::Kind::PopClip:
            break;
        }
    }
    return h.h;
}

void RenderList::play(Compositor& compositor) const {
    for (const auto& c : commands_) {
        switch (c.kind) {
        case RenderCommand::Kind::Quad:
            compositor.setBlendMode(c.blendMode);
            if (c.texture) {
                compositor.drawQuad(c.texture, c.transform, c.size, c.alpha, c.color, c.colorBlendFactor,
                                    c.textureRect);
            } else {
                compositor.drawSolidQuad(c.color, c.transform, c.size, c.alpha);
            }
            break;
        case RenderCommand::Kind::PushClipQuad:
            compositor.pushClipQuad(c.transform, c.size);
            break;
        case RenderCommand::Kind::BeginMask:
            compositor.beginMask(c.threshold);
            break;
        case RenderCommand::Kind::EndMask:
            compositor.endMask();
            break;
        case RenderCommand::Kind::PopClip:
            compositor.popClip();
            break;
        }
    }
    compositor.setBlendMode(CompositorBlendMode::Alpha);
}
