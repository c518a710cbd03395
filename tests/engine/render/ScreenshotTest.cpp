// Renders the fixture scene in a real GL context under a virtual X display and checks the
// picture. The drawing runs in a child copy of this test program started through xvfb-run,
// so the rest of the suite never needs a display.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/OffscreenTarget.h"
#include "engine/render/PngFile.h"
#include "engine/render/RenderFixture.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlWindowBackend.h"
#include "platform/EngineSetup.h"
#include "platform/core/FrameLoop.h"
#include "platform/ui/ParticleEffect.h"
#include "platform/ui/Screen.h"
#include "scene/FolderAssetStore.h"
#include "scene/SceneLoader.h"

extern char** environ;

namespace pinfall::test {
namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 640;
// "small:FILE", "hall:FILE", "closeup:FILE" (the hall seen from near the pins) or
// "figure:FILE" (a carrying figure placed as the shipped level places one, seen from the
// side): the child draws that fixture into FILE. Run the child by hand to look at them.
constexpr const char* kChildVariable = "PINFALL_RENDER_CHILD";

// The figure fixture: where its parts are, as the shipped level sets a figure up (the
// object's origin at its feet on the floor, the hand point in front at chest height, the
// carried ball in it).
struct FigureFixture {
    static constexpr Vec3 kFeet{0.0f, 0.0f, 0.0f};
    static constexpr float kHeight = 1.8f;
    static constexpr Vec3 kHandPoint{0.0f, 1.1f, 0.45f};
    static constexpr float kBallSize = 0.42f;
    static constexpr Color kFloor{0.85f, 0.8f, 0.7f, 1.0f};
    static constexpr Vec3 kEye{5.0f, 1.3f, 1.2f};
    static constexpr Vec3 kLookAt{0.0f, 0.8f, 0.3f};

    static void Build(Scene& scene) {
        const Material& floor = scene.AddMaterial({"Plain floor", kFloor});
        const Material& shirt = scene.AddMaterial({"Shirt", {0.95f, 0.45f, 0.15f, 1.0f}});
        const Material& ball = scene.AddMaterial({"Ball", {0.15f, 0.3f, 0.95f, 1.0f}});
        RenderFixture::MainCamera(scene, kEye, kLookAt);
        RenderFixture::Visual(scene, "Floor", MeshRenderer::Shape::Plane, {0, 0, 0}, {20, 1, 20},
                              floor);
        Object& figure = RenderFixture::Visual(scene, "Player", MeshRenderer::Shape::Capsule, kFeet,
                                               {0.6f, kHeight, 0.6f}, shirt);
        figure.AddComponent<Animator>().SetControllerPath("animation/player.json");
        Object& hand = scene.CreateObject("Hand point", &figure.GetTransform());
        hand.GetTransform().SetLocalPosition(kHandPoint);
        RenderFixture::Visual(scene, "Ball", MeshRenderer::Shape::Sphere, {0, 0, 0},
                              Vec3::One() * kBallSize, ball, &hand.GetTransform());
    }
};

// A started scene of the given fixture at the given drawable size.
std::unique_ptr<Scene> MakeScene(const std::string& fixture, int width, int height) {
    RegisterEngineComponents();
    auto scene = std::make_unique<Scene>(1);
    InstallEngineServices(*scene);
    scene->AddService(std::make_unique<FolderAssetStore>(PINFALL_SOURCE_DIR "/assets"));
    scene->Service<Screen>().SetSize(width, height);
    const bool hall = fixture == "hall" || fixture == "closeup";
    if (hall) {
        RenderFixture::BuildHall(*scene, 6, 16);
    } else if (fixture == "figure") {
        FigureFixture::Build(*scene);
    } else {
        const std::string path = PINFALL_FIXTURES_DIR "/render/small.json";
        std::string text;
        std::string error;
        std::vector<std::string> problems;
        if (!SceneLoader::ReadFile(path, 1 << 20, text, error) ||
            !SceneLoader::LoadInto(*scene, text, path, problems, false)) {
            for (const std::string& p : problems) {
                error += p + "\n";
            }
            ADD_FAILURE() << error;
            return nullptr;
        }
    }
    if (fixture == "closeup") {
        Transform& camera = Camera::Main(*scene)->GetTransform();
        camera.SetPosition({-1.2f, 2.2f, 12.5f});
        camera.LookAt({-1.2f, 0.6f, 16.5f});
        Object& customer = scene->CreateObject("Bowler");
        customer.GetTransform().SetPosition({-0.5f, 0.9f, 14.6f});
        customer.GetTransform().SetRotation(Quat::FromEuler(0, 200, 0));
        customer.AddComponent<MeshRenderer>().SetShape(MeshRenderer::Shape::Capsule);
        customer.GetComponent<MeshRenderer>()->SetSize({0.6f, 1.8f, 0.6f});
        customer.AddComponent<Animator>().SetControllerPath("animation/player.json");
        // A burst of sparks over the head pin, caught mid-flight.
        Object& sparks = scene->CreateObject("Sparks");
        sparks.GetTransform().SetPosition({-1.2f, 0.9f, 16.5f});
        auto& effect = sparks.AddComponent<ParticleEffect>();
        effect.SetColor({1.0f, 0.8f, 0.2f, 1.0f});
    }
    scene->Start();
    if (hall) {
        RenderFixture::StartFigures(*scene);
    }
    if (fixture == "figure") {
        scene->FindFirst<Animator>()->SetBool("WithBall", true);  // carrying: the Carry pose
    }
    FrameLoop loop(*scene);
    for (int i = 0; i < 30; ++i) {
        loop.Step(kHeadlessFrameSeconds);
        if (i == 20 && fixture == "closeup") {
            scene->FindFirst<ParticleEffect>()->Play();
        }
    }
    return scene;
}

// The child's work: draw the fixture offscreen and write the PNG.
void DrawInChild() {
    const std::string request = std::getenv(kChildVariable);
    const std::size_t colon = request.find(':');
    ASSERT_NE(colon, std::string::npos) << request;
    const std::string fixture = request.substr(0, colon);
    const std::string path = request.substr(colon + 1);
    const int width = fixture == "small" ? kWidth : 540;
    const int height = fixture == "small" ? kHeight : 960;

    SdlWindowBackend backend;
    WindowBackend::Options options;
    options.width = width;
    options.height = height;
    options.visible = false;
    std::string error;
    bool noDisplay = false;
    ASSERT_TRUE(backend.Open(options, error, noDisplay)) << error;
    auto renderer = Renderer::Create(backend.ShaderVersionLine(), error);
    ASSERT_NE(renderer, nullptr) << error;
    auto scene = MakeScene(fixture, width, height);
    ASSERT_NE(scene, nullptr);
    OffscreenTarget target;
    ASSERT_TRUE(target.Create(width, height));
    target.Bind();
    renderer->Draw(*scene, width, height);
    const RgbaImage image = renderer->ReadPixels(width, height);
    OffscreenTarget::Unbind();
    ASSERT_TRUE(PngFile::Write(path, image, error)) << error;
}

// Registered only inside the child, so a normal run never tries to open a window.
const bool kChildRegistered = [] {
    if (std::getenv(kChildVariable) != nullptr) {
        testing::RegisterTest("RenderChild", "Draw", nullptr, nullptr, __FILE__, __LINE__,
                              []() -> testing::Test* {
                                  struct Child : testing::Test {
                                      void TestBody() override { DrawInChild(); }
                                  };
                                  return new Child;
                              });
    }
    return true;
}();

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

// Runs this program again under xvfb-run to draw `fixture` into `png`; returns its exit
// status and leaves its output in `log`.
int DrawUnderXvfb(const std::string& fixture, const std::string& png, std::string& log) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string logPath = png + ".log";
    std::vector<std::string> args = {
        "xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", self, "--gtest_filter=RenderChild.*"};
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> env;
    std::string asanOptions = "ASAN_OPTIONS=";
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::string_view(*e).starts_with("ASAN_OPTIONS=")) {
            asanOptions = std::string(*e) + ":";
        } else {
            env.emplace_back(*e);
        }
    }
    // The GL driver and the X libraries keep (and on unload, lose track of) small
    // allocations of their own; a sanitizer build checks the child for every error but
    // those leaks. The renderer's own CPU-side parts are leak-checked in this process.
    env.push_back(asanOptions + "detect_leaks=0");
    env.push_back(std::string(kChildVariable) + "=" + fixture + ":" + png);
    std::vector<char*> envp;
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "xvfb-run", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        log = "cannot start xvfb-run";
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream in(logPath);
    std::stringstream text;
    text << in.rdbuf();
    log = text.str();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Rgb {
    int r, g, b;
};

Rgb PixelAt(const RgbaImage& image, float x, float yFromBottom) {
    const int px = std::clamp(static_cast<int>(x), 0, image.width - 1);
    const int py =
        std::clamp(image.height - 1 - static_cast<int>(yFromBottom), 0, image.height - 1);
    const std::uint8_t* p = image.At(px, py);
    return {p[0], p[1], p[2]};
}

class RenderScreenshot : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(OnPath("xvfb-run"))
            << "xvfb-run is missing: the screenshot test needs it (scripts/install-packages "
               "installs the xvfb package)";
        const std::string png = (std::filesystem::temp_directory_path() /
                                 ("pinfall-render-" + std::to_string(getpid()) + ".png"))
                                    .string();
        std::string log;
        const int status = DrawUnderXvfb("small", png, log);
        ASSERT_EQ(status, 0) << log;
        std::string error;
        image_ = new RgbaImage();
        ASSERT_TRUE(PngFile::Read(png, *image_, error)) << error << "\n" << log;
        std::filesystem::remove(png);
        std::filesystem::remove(png + ".log");
    }
    static void TearDownTestSuite() {
        delete image_;
        image_ = nullptr;
    }
    void SetUp() override { ASSERT_NE(image_, nullptr) << "the screenshot was not drawn"; }

    static RgbaImage* image_;
};
RgbaImage* RenderScreenshot::image_ = nullptr;

TEST_F(RenderScreenshot, HasTheAskedSizeAndIsNotFlat) {
    EXPECT_EQ(image_->width, kWidth);
    EXPECT_EQ(image_->height, kHeight);
    std::vector<std::uint32_t> colours;
    for (int y = 0; y < image_->height; y += 7) {
        for (int x = 0; x < image_->width; x += 7) {
            const std::uint8_t* p = image_->At(x, y);
            colours.push_back(static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]));
        }
    }
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    EXPECT_GT(colours.size(), 20u);
}

TEST_F(RenderScreenshot, ObjectsAppearWhereTheCameraProjectsThem) {
    // The same scene, headless, says where the objects must be.
    auto scene = MakeScene("small", kWidth, kHeight);
    ASSERT_NE(scene, nullptr);
    const Camera* camera = Camera::Main(*scene);
    ASSERT_NE(camera, nullptr);
    const Vec3 red = camera->WorldToScreenPoint(RenderFixture::kRedBoxAt);
    const Vec3 blue = camera->WorldToScreenPoint(RenderFixture::kBlueBallAt);
    ASSERT_GT(red.z, 0.0f);
    ASSERT_GT(blue.z, 0.0f);
    // Left and right must not be swapped, nor up and down: sample both objects.
    const Rgb r = PixelAt(*image_, red.x, red.y);
    EXPECT_GT(r.r, 120) << "at " << red.x << "," << red.y;
    EXPECT_LT(r.g, r.r / 3);
    EXPECT_LT(r.b, r.r / 3);
    const Rgb b = PixelAt(*image_, blue.x, blue.y);
    EXPECT_GT(b.b, 120) << "at " << blue.x << "," << blue.y;
    EXPECT_LT(b.r, b.b / 2);
    // Just beside the red box is floor, not red: the box is drawn at its size.
    const Vec3 floorPoint = camera->WorldToScreenPoint({RenderFixture::kRedBoxAt.x - 1.6f, 0, 0});
    const Rgb f = PixelAt(*image_, floorPoint.x, floorPoint.y);
    EXPECT_FALSE(f.r > 120 && f.g < f.r / 3) << "floor looks red";
}

TEST_F(RenderScreenshot, HudTextIsDrawnInItsColourAtTheTopCentre) {
    // The label is anchored top centre, kHudOffset pixels down: count yellow pixels there
    // and in an equal strip at the bottom, where nothing yellow is.
    const auto yellowIn = [this](int top, int bottom) {
        int count = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = kWidth / 2 - 120; x < kWidth / 2 + 120; ++x) {
                const std::uint8_t* p = image_->At(x, y);
                if (p[0] > 200 && p[1] > 170 && p[2] < 90) {
                    ++count;
                }
            }
        }
        return count;
    };
    const int centre = static_cast<int>(-RenderFixture::kHudOffset);
    EXPECT_GT(yellowIn(centre - 25, centre + 25), 150);
    EXPECT_EQ(yellowIn(kHeight - 50, kHeight), 0);
    // Text, not a filled box: the label's strip has both yellow and non-yellow pixels.
    EXPECT_LT(yellowIn(centre - 25, centre + 25), 240 * 50 / 2);
}

// Draws `fixture` at 540 x 960 through xvfb-run and reads the picture back.
bool DrawFixture(const std::string& fixture, RgbaImage& image, std::string& log) {
    const std::string png = (std::filesystem::temp_directory_path() /
                             ("pinfall-" + fixture + "-" + std::to_string(getpid()) + ".png"))
                                .string();
    if (DrawUnderXvfb(fixture, png, log) != 0) {
        return false;
    }
    std::string error;
    const bool read = PngFile::Read(png, image, error);
    log += error;
    std::filesystem::remove(png);
    std::filesystem::remove(png + ".log");
    return read;
}

bool IsSkin(Rgb p) {
    return p.r > 150 && p.g > 100 && p.b > 70 && p.r > p.b + 40 && p.g > p.b + 15 && p.r < p.g + 70;
}

bool IsTrousers(Rgb p) {
    return p.b > p.r + 8 && p.b < 140 && p.r < 110;
}

// The figure stands on its origin: seen from the side, its feet touch the floor where the
// camera projects the object's origin, its hands are at the carried ball, and its shadow
// lies on the floor beside it.
TEST(RenderFigure, StandsOnItsOriginHoldsItsColumnAndCastsAShadow) {
    ASSERT_TRUE(OnPath("xvfb-run"));
    RgbaImage image;
    std::string log;
    ASSERT_TRUE(DrawFixture("figure", image, log)) << log;
    auto scene = MakeScene("figure", 540, 960);
    ASSERT_NE(scene, nullptr);
    const Camera& camera = *Camera::Main(*scene);
    const auto screen = [&](Vec3 p) { return camera.WorldToScreenPoint(p); };

    // Feet: the lowest trouser-coloured row under the figure is the floor's row at its origin.
    const Vec3 feet = screen(FigureFixture::kFeet);
    const Vec3 hip = screen({0, 0.8f, 0});
    float lowest = 1e9f;
    for (float y = feet.y - 40.0f; y < hip.y; y += 1.0f) {
        for (float x = feet.x - 30.0f; x <= feet.x + 30.0f; x += 1.0f) {
            if (IsTrousers(PixelAt(image, x, y))) {
                lowest = std::min(lowest, y);
            }
        }
    }
    // The two legs stand side by side along x, toward the camera: the nearer sole's edge
    // (a quarter unit out) lies a little lower on screen, the farther one's higher.
    const float nearSole = screen({0.25f, 0, 0}).y;
    const float farSole = screen({-0.25f, 0, 0}).y;
    EXPECT_GE(lowest, nearSole - 3.0f) << "the feet are below the floor";
    EXPECT_LE(lowest, farSole + 3.0f) << "the feet float above the floor";

    // Hands: skin-coloured pixels beside the carried ball's lower half.
    const float ball = FigureFixture::kBallSize;
    const Vec3 hold = screen(FigureFixture::kHandPoint - Vec3{0, ball * 0.3f, 0});
    const Vec3 ballTop = screen(FigureFixture::kHandPoint + Vec3{0, ball * 0.5f, 0});
    const float reach = (ballTop.y - hold.y) * 1.2f;
    int skin = 0;
    for (float y = hold.y - reach; y <= hold.y + reach; y += 1.0f) {
        for (float x = hold.x - reach; x <= hold.x + reach; x += 1.0f) {
            skin += IsSkin(PixelAt(image, x, y)) ? 1 : 0;
        }
    }
    EXPECT_GT(skin, 15) << "no hand near the carried ball at " << hold.x << "," << hold.y;

    // Shadow: floor pixels of the floor's own hue but much darker, next to the feet.
    const Rgb open = PixelAt(image, screen({0, 0, 4}).x, screen({0, 0, 4}).y);
    int shaded = 0;
    for (float y = feet.y - 30.0f; y <= feet.y + 30.0f; y += 1.0f) {
        for (float x = feet.x - 200.0f; x <= feet.x + 200.0f; x += 1.0f) {
            const Rgb p = PixelAt(image, x, y);
            const float k = static_cast<float>(p.g) / static_cast<float>(std::max(open.g, 1));
            const auto near = [k](int c, int o) {
                return std::abs(static_cast<float>(c) - k * static_cast<float>(o)) < 12.0f;
            };
            if (k < 0.75f && k > 0.2f && near(p.r, open.r) && near(p.b, open.b)) {
                ++shaded;
            }
        }
    }
    EXPECT_GT(shaded, 150) << "no shadow on the floor by the feet";
}

}  // namespace
}  // namespace pinfall::test
