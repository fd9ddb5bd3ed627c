/*
 * Keeps each sprite's picture in memory as BGRA bytes and lends it a GL texture from a fixed table
 * of slots only when it is bound. The creation calls allocate and fill the pixels. Bind or Upload
 * then makes a power-of-two texture in a free slot and copies the picture into its top-left
 * corner, with uMax/vMax giving the fraction in use. Draw and DrawPart emit textured quads. Each
 * slot records its owner, so EvictUnusedTextures can free the textures of sprites not drawn since
 * its last pass. Hit tests and colour queries read the bytes in memory, not the texture.
 */
#include "render/Sprite.h"

#include "core/Log.h"
#include "render/Image.h"
#include "render/ImageBlur.h"
#include "render/RenderContext.h"
#include "render/RenderState.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// A null owner marks a free slot. `linear` records that the filters were switched to GL_LINEAR, so
// Bind changes them only once per texture.
struct TextureSlot {
    Sprite* owner = nullptr;
    GLuint name = 0;
    bool linear = false;
};

TextureSlot slots[kTextureSlotCount];
// Used by Sprite::HitTest when it is given mode -1.
int32_t globalHitMode = 0;

/// Pictures of this many pixels or more are refused, as Image::Create does.
constexpr uint64_t kMaxSpritePixels = uint64_t(1) << 30;

// The smallest power of two at or above `value`: 300 gives 512, and 1 or less gives 1. The loop
// stops at 1 << 30, so the result never overflows an int32_t.
int32_t NextPowerOfTwo(int32_t value) {
    int32_t power = 1;
    while (power < value && power <= (1 << 29)) {
        power <<= 1;
    }
    return power;
}

int32_t FirstFreeSlot() {
    for (int32_t index = 0; index < kTextureSlotCount; ++index) {
        if (!slots[index].owner) {
            return index;
        }
    }
    return -1;
}

/// The picture of `image` as width × height × 4 bytes, expanding a delta
/// image first; null when the image holds no usable picture.
const uint8_t* PictureOf(Image& image) {
    if (image.IsSparse() && !image.ExpandDelta()) {
        return nullptr;
    }
    const uint64_t bytes = uint64_t(image.Width()) * image.Height() * 4;
    // A byte buffer shorter than width × height × 4 is refused, so the copies in the callers stay
    // within the image's bytes.
    if (!image.Pixels() || bytes == 0 || image.PixelBytes() < bytes || image.Width() > INT32_MAX ||
        image.Height() > INT32_MAX) {
        return nullptr;
    }
    return image.Pixels();
}

} // namespace

Sprite::~Sprite() {
    Release();
}

bool Sprite::AllocatePixels(int32_t newWidth, int32_t newHeight) {
    // The limit is in pixels: fewer than 2^30 pixels keeps the allocation below 4 GiB. The
    // trailing () zero-fills the new bytes.
    if (newWidth <= 0 || newHeight <= 0 || uint64_t(newWidth) * uint64_t(newHeight) >= kMaxSpritePixels) {
        return false;
    }
    pixels.reset(new (std::nothrow) uint8_t[size_t(newWidth) * size_t(newHeight) * 4]());
    if (!pixels) {
        return false;
    }
    width = newWidth;
    height = newHeight;
    dirty = true;
    return true;
}

bool Sprite::CreateFromImage(Image& image) {
    Release();
    const uint8_t* picture = PictureOf(image);
    if (!picture || !AllocatePixels(int32_t(image.Width()), int32_t(image.Height()))) {
        return false;
    }
    std::memcpy(pixels.get(), picture, size_t(width) * size_t(height) * 4);
    return true;
}

bool Sprite::Create(int32_t newWidth, int32_t newHeight) {
    Release();
    return AllocatePixels(newWidth, newHeight);
}

bool Sprite::CreatePlaced(int32_t canvasWidth, int32_t canvasHeight, Image& image, int32_t x, int32_t y) {
    Release();
    const uint8_t* picture = PictureOf(image);
    // The sums are taken in 64 bits so that x plus the image width cannot overflow. On a 100 × 50
    // canvas a 40 × 20 image at (60, 30) just fits, since 100 ≤ 100 and 50 ≤ 50.
    if (!picture || x < 0 || y < 0 || int64_t(x) + image.Width() > canvasWidth ||
        int64_t(y) + image.Height() > canvasHeight || !AllocatePixels(canvasWidth, canvasHeight)) {
        return false;
    }
    const size_t rowBytes = size_t(image.Width()) * 4;
    for (uint32_t row = 0; row < image.Height(); ++row) {
        // Row r of the image lands at canvas row y + r, starting at column x.
        uint8_t* target = pixels.get() + ((size_t(y) + row) * size_t(width) + size_t(x)) * 4;
        std::memcpy(target, picture + row * rowBytes, rowBytes);
    }
    return true;
}

void Sprite::Release() {
    ReleaseTexture();
    pixels.reset();
    width = 0;
    height = 0;
    texWidth = 0;
    texHeight = 0;
    uMax = 0.0f;
    vMax = 0.0f;
    drawn = false;
    reportedNoTexture = false;
}

// The slot entry is reset to empty so that FirstFreeSlot can hand it out again. `dirty` is set
// even when the sprite has no texture.
void Sprite::ReleaseTexture() {
    dirty = true;
    if (slot < 0) {
        return;
    }
    glDeleteTextures(1, &slots[slot].name);
    slots[slot] = TextureSlot{};
    slot = -1;
}

uint32_t Sprite::TextureName() const {
    return slot >= 0 ? slots[slot].name : 0;
}

// Logged once per sprite until Release clears the flag.
void Sprite::ReportNoTexture(const char* reason) {
    if (reportedNoTexture) {
        return;
    }
    reportedNoTexture = true;
    LogFormat("Sprite \"%s\" (%dx%d) gets no texture and is not drawn: %s", name.CStr(), width, height,
              reason);
}

bool Sprite::CreateTexture() {
    const int32_t newTexWidth = NextPowerOfTwo(width);
    const int32_t newTexHeight = NextPowerOfTwo(height);
    // A context limit of 0 or less leaves kMaxTextureSide alone as the bound. A 300 × 200 sprite
    // needs a 512 × 256 texture.
    const int32_t contextLimit = MaxTextureSize();
    const int32_t limit = contextLimit > 0 ? std::min(kMaxTextureSide, contextLimit) : kMaxTextureSide;
    if (newTexWidth > limit || newTexHeight > limit) {
        ReportNoTexture("larger than the largest texture after rounding up to powers of two");
        return false;
    }
    const int32_t freeSlot = FirstFreeSlot();
    if (freeSlot < 0) {
        ReportNoTexture("all 128 texture slots are taken");
        return false;
    }
    // glTexImage2D reads texWidth × texHeight × 4 bytes from the scratch buffer, so the texture
    // area outside the picture holds defined contents rather than leftovers.
    const uint8_t* scratch = TextureScratch();
    if (!scratch) {
        ReportNoTexture("the texture scratch buffer is missing");
        return false;
    }
    GLuint textureName = 0;
    glGenTextures(1, &textureName);
    if (textureName == 0) {
        ReportNoTexture("OpenGL gave no texture name");
        return false;
    }
    glBindTexture(GL_TEXTURE_2D, textureName);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, newTexWidth, newTexHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, scratch);
    // Nearest filtering at first; Bind switches to linear once the sprite is drawn scaled or
    // turned.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Clamped, so a picture drawn scaled or turned (linear filtering) never
    // blends its edge texels with the opposite edge of the texture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The new texture stays bound, which TransferPixels relies on in both of its callers.
    slots[freeSlot] = TextureSlot{this, textureName, false};
    slot = freeSlot;
    texWidth = newTexWidth;
    texHeight = newTexHeight;
    return true;
}

void Sprite::TransferPixels() {
    const uint8_t* source = pixels.get();
    // Reused between uploads; brightness changes are rare, pictures large.
    static std::vector<uint8_t> converted;
    // Brightness lies in [-1, 1], giving an offset of -64 to 64 that is added to blue, green and
    // red while alpha is kept. At 0.5 the offset is 32, so a byte of 240 clamps to 255.
    if (brightness != 0.0f) {
        const int offset = static_cast<int>(brightness * 64.0f);
        const size_t bytes = size_t(width) * size_t(height) * 4;
        converted.resize(bytes);
        for (size_t i = 0; i < bytes; i += 4) {
            for (size_t channel = 0; channel < 3; ++channel) {
                converted[i + channel] = uint8_t(std::clamp(source[i + channel] + offset, 0, 255));
            }
            converted[i + 3] = source[i + 3];
        }
        source = converted.data();
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Only the picture's own width × height corner is updated. uMax for a width of 300 in a 512
    // texture is about 0.586.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, source);
    dirty = false;
    uMax = float(width) / float(texWidth);
    vMax = float(height) / float(texHeight);
}

// Without `force`, an existing texture is not refreshed and the call returns false. With it, the
// texture is bound again and the pixels are copied again.
bool Sprite::Upload(bool force) {
    if (!pixels || (slot >= 0 && !force)) {
        return false;
    }
    if (slot >= 0) {
        glBindTexture(GL_TEXTURE_2D, slots[slot].name);
    } else if (!CreateTexture()) {
        return false;
    }
    TransferPixels();
    return true;
}

bool Sprite::Bind(bool transformed) {
    if (!pixels) {
        return false;
    }
    if (slot >= 0) {
        glBindTexture(GL_TEXTURE_2D, slots[slot].name);
    } else {
        // Without a texture the sprite is dirty (creation and eviction mark it).
        if (!CreateTexture()) {
            return false;
        }
        TransferPixels();
    }
    TextureSlot& texture = slots[slot];
    // The switch to linear lasts as long as the texture. A texture made again after release starts
    // with nearest filtering.
    if (!texture.linear && transformed) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        texture.linear = true;
    }
    // Tells EvictUnusedTextures that the sprite was used since its last pass.
    drawn = true;
    return true;
}

void Sprite::Draw() {
    // Any model-view beyond a plain translation counts as transformed and asks for linear
    // filtering.
    if (!Bind(!RenderStack::Current().modelView.IsTranslationOnly())) {
        return;
    }
    const float w = float(width);
    const float h = float(height);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glTexCoord2f(uMax, 0.0f);
    glVertex3f(w, 0.0f, 0.0f);
    glTexCoord2f(uMax, vMax);
    glVertex3f(w, h, 0.0f);
    glTexCoord2f(0.0f, vMax);
    glVertex3f(0.0f, h, 0.0f);
    glEnd();
}

void Sprite::DrawPart(int32_t x, int32_t y, int32_t w, int32_t h) {
    // The requested rectangle is clipped to the picture. x = -10 with w = 30 on a 16-pixel-wide
    // sprite gives left 0 and right 16; an empty result draws nothing.
    const int32_t left = std::max(x, 0);
    const int32_t top = std::max(y, 0);
    const int32_t right = int32_t(std::min(int64_t(x) + w, int64_t(width)));
    const int32_t bottom = int32_t(std::min(int64_t(y) + h, int64_t(height)));
    if (left >= right || top >= bottom || !Bind(!RenderStack::Current().modelView.IsTranslationOnly())) {
        return;
    }
    const float u0 = float(left) / float(texWidth);
    const float u1 = float(right) / float(texWidth);
    const float v0 = float(top) / float(texHeight);
    const float v1 = float(bottom) / float(texHeight);
    glBegin(GL_QUADS);
    glTexCoord2f(u0, v0);
    glVertex3f(float(left), float(top), 0.0f);
    glTexCoord2f(u1, v0);
    glVertex3f(float(right), float(top), 0.0f);
    glTexCoord2f(u1, v1);
    glVertex3f(float(right), float(bottom), 0.0f);
    glTexCoord2f(u0, v1);
    glVertex3f(float(left), float(bottom), 0.0f);
    glEnd();
}

bool Sprite::PixelColor(int32_t x, int32_t y, float rgba[4]) const {
    if (!pixels || x < 0 || y < 0 || x >= width || y >= height) {
        return false;
    }
    const uint8_t* pixel = pixels.get() + (size_t(y) * size_t(width) + size_t(x)) * 4;
    // The stored order is B, G, R, A; it is returned as RGBA.
    rgba[0] = pixel[2] / 255.0f;
    rgba[1] = pixel[1] / 255.0f;
    rgba[2] = pixel[0] / 255.0f;
    rgba[3] = pixel[3] / 255.0f;
    return true;
}

bool Sprite::RandomOpaquePoint(bool colourTest, int32_t& x, int32_t& y) const {
    if (!pixels) {
        return false;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Width and height are positive whenever pixels exist, so the modulo is defined and
        // PixelColor always succeeds for these candidates.
        const int32_t candidateX = std::rand() % width;
        const int32_t candidateY = std::rand() % height;
        float rgba[4];
        PixelColor(candidateX, candidateY, rgba);
        const bool passes =
            colourTest ? (rgba[0] > 0.1f || rgba[1] > 0.1f || rgba[2] > 0.1f) : rgba[3] > 0.5f;
        if (passes) {
            x = candidateX;
            y = candidateY;
            return true;
        }
    }
    return false;
}

bool Sprite::HitTest(const Matrix4& world, const Vec2& point, int32_t mode) const {
    if (!pixels) {
        return false;
    }
    // A sprite squashed flat covers no pixel.
    Matrix4 inverse;
    if (!world.Invert(inverse)) {
        return false;
    }
    // Only the x and y rows of the inverse are used, with z taken as 0.
    const float localX = point.x * inverse.m[0] + point.y * inverse.m[4] + inverse.m[12];
    const float localY = point.x * inverse.m[1] + point.y * inverse.m[5] + inverse.m[13];
    // Compared before the conversion, so that NaN and huge values never reach
    // an int; points left of or above the picture miss, however close.
    if (!(localX >= 0.0f && localY >= 0.0f && localX < float(width) && localY < float(height))) {
        return false;
    }
    const int32_t x = std::min(int32_t(localX), width - 1);
    const int32_t y = std::min(int32_t(localY), height - 1);
    const uint8_t* pixel = pixels.get() + (size_t(y) * size_t(width) + size_t(x)) * 4;
    if (mode == -1) {
        mode = globalHitMode;
    }
    // Mode 0 needs alpha ≥ 0.1, which means a byte of 26 or more, since 25/255 ≈ 0.098. Mode 1
    // needs any of blue, green or red at that level. Every other mode counts the whole rectangle
    // as a hit.
    switch (mode) {
    case 0:
        return pixel[3] / 255.0f >= 0.1f;
    case 1:
        return pixel[0] / 255.0f >= 0.1f || pixel[1] / 255.0f >= 0.1f || pixel[2] / 255.0f >= 0.1f;
    default:
        return true;
    }
}

void Sprite::BoxBlur(int32_t radius) {
    if (!pixels) {
        return;
    }
    ::BoxBlur(pixels.get(), width, height, radius);
    MarkPixelsChanged();
}

void Sprite::SetBrightness(float value) {
    // NaN becomes 0, and 1.5 becomes 1.0. The new value takes effect only at the next transfer of
    // the pixels.
    brightness = std::isnan(value) ? 0.0f : std::clamp(value, -1.0f, 1.0f);
}

int32_t UsedTextureSlots() {
    int32_t used = 0;
    for (const TextureSlot& entry : slots) {
        used += entry.owner ? 1 : 0;
    }
    return used;
}

const Sprite* TextureSlotOwner(int32_t index) {
    return index >= 0 && index < kTextureSlotCount ? slots[index].owner : nullptr;
}

bool TextureSlotIsLinear(int32_t index) {
    return index >= 0 && index < kTextureSlotCount && slots[index].owner && slots[index].linear;
}

// With `keepDrawn`, a sprite drawn since the last pass keeps its texture but loses its flag, so
// the next pass frees it unless it is drawn again. Without `keepDrawn`, every texture is freed.
void EvictUnusedTextures(bool keepDrawn) {
    for (TextureSlot& entry : slots) {
        Sprite* owner = entry.owner;
        if (!owner) {
            continue;
        }
        if (keepDrawn && owner->drawn) {
            owner->drawn = false;
        } else {
            owner->ReleaseTexture();
        }
    }
}

int32_t GlobalHitMode() {
    return globalHitMode;
}

void SetGlobalHitMode(int32_t mode) {
    globalHitMode = mode;
}
