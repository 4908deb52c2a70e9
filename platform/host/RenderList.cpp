#include "platform/host/RenderList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
    // Quads that only share an edge cover different pixels; a hair of slack keeps rounding on the safe side.
    constexpr CGFloat slack = 0.01;
    return a.origin.x < b.origin.x + b.size.width + slack && b.origin.x < a.origin.x + a.size.width + slack &&
           a.origin.y < b.origin.y + b.size.height + slack && b.origin.y < a.origin.y + a.size.height + slack;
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

void RenderList::addSolid(const UIColor& color, const CGAffineTransform& transform, CGSize size, CGFloat alpha,
                          CompositorBlendMode blendMode) {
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

std::uint64_t RenderList::signature() const {
    Hasher h;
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
