// Renders the fixture scene in a real GL context under a virtual X display and checks the
// picture. The drawing runs in a child copy of this test program started through xvfb-run,
// so the rest of the suite never needs a display.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/PointerTimeline.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/PngFile.h"
#include "engine/render/PointerRouter.h"
#include "engine/render/RenderFixture.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenPanel.h"
#include "engine/render/SdlWindowBackend.h"
#include "platform/EngineSetup.h"
#include "platform/core/Catalog.h"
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

// The HUD fixture: the alley's cash panel holding a nine-digit amount and a red "MAX" label,
// over a light floor that fills the screen, for contrast and scaling. Sizes and offsets are
// reference pixels.
struct HudFixture {
    static constexpr Color kFloor{0.82f, 0.74f, 0.6f, 1.0f};
    static constexpr Color kAmount{1, 1, 1, 1};
    static constexpr Color kMax{1.0f, 0.3f, 0.2f, 1.0f};
    static constexpr float kPanelDown = 60.0f;  // below the top centre
    static constexpr float kLabelLeft = -8.0f;  // from the panel's centre
    static constexpr float kLabelWidth = 150.0f;
    static constexpr Vec2 kMaxAt{270.0f, 400.0f};

    static void Build(Scene& scene) {
        const Material& floor = scene.AddMaterial({"Plain floor", kFloor});
        RenderFixture::MainCamera(scene, {0, 10, 0.01f}, {0, 0, 0.02f});
        RenderFixture::Visual(scene, "Floor", MeshRenderer::Shape::Plane, {0, 0, 0}, {40, 1, 40},
                              floor);
        Object& canvas = RenderFixture::ScreenCanvas(scene);
        Object& panel = scene.CreateObject("Cash panel", &canvas.GetTransform());
        auto& rect = panel.AddComponent<RectTransform>();
        rect.SetAnchor({0.5f, 1.0f});
        rect.SetSize({260, 64});
        panel.GetTransform().SetLocalPosition({0, -kPanelDown, 0});
        Object& label = scene.CreateObject("Cash label", &panel.GetTransform());
        auto& labelRect = label.AddComponent<RectTransform>();
        labelRect.SetAnchor({0.5f, 0.5f});
        labelRect.SetSize({kLabelWidth, 64});
        label.GetTransform().SetLocalPosition({kLabelLeft, 0, 0});
        auto& amount = label.AddComponent<Text>();
        amount.SetText("123456789");
        amount.SetFontSize(52);
        amount.SetColor(kAmount);
        amount.SetAlignment(Text::Alignment::Left);
        Object& max = scene.CreateObject("Max count", &canvas.GetTransform());
        max.AddComponent<RectTransform>().SetSize({140, 44});
        max.GetTransform().SetLocalPosition({kMaxAt.x, kMaxAt.y, 0});
        auto& text = max.AddComponent<Text>();
        text.SetText("MAX");
        text.SetFontSize(36);
        text.SetColor(kMax);
    }
};

// Where the touch fixtures press and drag to, in screen pixels: 150 to the right, farther
// than the joystick's ring of 100.
constexpr Vec2 kPressAt{200.0f, 500.0f};
constexpr Vec2 kDragTo{350.0f, 500.0f};
constexpr float kFullDrag = 100.0f;
// The "touch-panel" fixture's gear and two boxes, screen pixels from the bottom-left.
constexpr Vec2 kGearCentre{494.0f, 914.0f};
constexpr Vec2 kChosenMin{300.0f, 400.0f};
constexpr Vec2 kChosenMax{420.0f, 460.0f};
constexpr Vec2 kButtonMin{100.0f, 400.0f};
constexpr Vec2 kButtonMax{220.0f, 460.0f};

// A started scene of the given fixture at the given drawable size.
std::unique_ptr<Scene> MakeScene(const std::string& fixture, int width, int height) {
    static const Catalog catalog = [] {
        Catalog c;
        RegisterEngineComponents(c);
        return c;
    }();
    auto scene = std::make_unique<Scene>(1);
    InstallEngineServices(*scene);
    scene->AddService(std::make_unique<FolderAssetStore>(PINFALL_SOURCE_DIR "/assets"));
    scene->Service<Screen>().SetSize(width, height);
    const bool hall = fixture == "hall" || fixture == "closeup";
    if (hall) {
        RenderFixture::BuildHall(*scene, 6, 16);
    } else if (fixture == "figure") {
        FigureFixture::Build(*scene);
    } else if (fixture.starts_with("hud") || fixture.starts_with("touch")) {
        HudFixture::Build(*scene);
    } else {
        const std::string path = PINFALL_FIXTURES_DIR "/render/small.json";
        std::string text;
        std::string error;
        std::vector<std::string> problems;
        if (!SceneLoader::ReadFile(path, 1 << 20, text, error) ||
            !SceneLoader::LoadInto(*scene, text, path, catalog, problems, false)) {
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
        customer.GetTransform().SetPosition({-0.5f, 0.0f, 14.6f});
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
    if (fixture.starts_with("touch")) {
        // "touch-held": pressed and dragged; "touch-released": let go a second ago;
        // "touch-fresh": never touched; "touch-steered": walked by a held key, D;
        // "touch-paused": never touched, drawn paused; "touch-panel": never touched, with the
        // settings panel open over it.
        PointerTimeline timeline;
        const bool steered = fixture == "touch-steered";
        if (steered) {
            timeline.SetSteering(nullptr, kFullDrag, nullptr);
            PointerTimeline::Event key{0.1, PointerTimeline::Action::KeyDown, {}};
            key.key = SteeringDrag::Key::D;
            timeline.Add(key);
        } else if (fixture != "touch-fresh" && fixture != "touch-paused" &&
                   fixture != "touch-panel") {
            timeline.Add(0.1, PointerTimeline::Action::Down, kPressAt);
            timeline.Add(0.2, PointerTimeline::Action::Move, kDragTo);
        }
        if (fixture == "touch-released") {
            timeline.Add(0.3, PointerTimeline::Action::Up, kDragTo);
        }
        loop.SetPointerSource(&timeline);
        for (int i = 0; i < 90; ++i) {
            loop.Step(kHeadlessFrameSeconds);
        }
        return scene;
    }
    for (int i = 0; i < 30; ++i) {
        loop.Step(kHeadlessFrameSeconds);
        if (i == 20 && fixture == "closeup") {
            scene->FindFirst<ParticleEffect>()->Play();
        }
    }
    return scene;
}

// The child's gamepad run ("pad"): a shown window, a virtual pad plugged in while it runs,
// tilted fully right, then pulled out. Writes the pointer of each frame (D down, h held,
// U up, . free) and the held drag's x offset to `path`.
void PadInChild(const std::string& path) {
    SdlWindowBackend backend;
    WindowBackend::Options options;
    std::string error;
    bool noDisplay = false;
    ASSERT_TRUE(backend.Open(options, error, noDisplay)) << error;
    PointerRouter router;
    router.SetSteering(nullptr, kFullDrag);
    Pointer pointer;
    std::string trace;
    float drag = 0.0f;
    const auto frame = [&] {
        WindowEvents events;
        backend.PumpEvents(router, events);
        pointer.BeginFrame();
        router.Poll(0.0, pointer);
        trace +=
            pointer.WentDown() ? 'D' : (pointer.CameUp() ? 'U' : (pointer.IsHeld() ? 'h' : '.'));
        if (pointer.IsHeld() && !pointer.WentDown()) {
            drag = pointer.Position().x - pointer.PressPosition().x;
        }
    };
    frame();
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(device);
    frame();  // plugged in: the window opens it
    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(instance);
    ASSERT_NE(joystick, nullptr) << "the window did not open the pad";
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 32767), 0);
    frame();
    frame();
    SDL_JoystickDetachVirtual(device);
    frame();
    frame();
    std::ofstream(path) << trace << " " << drag << "\n";
}

// The child's work: draw the fixture offscreen and write the PNG.
void DrawInChild() {
    const std::string request = std::getenv(kChildVariable);
    const std::size_t colon = request.find(':');
    ASSERT_NE(colon, std::string::npos) << request;
    const std::string fixture = request.substr(0, colon);
    const std::string path = request.substr(colon + 1);
    if (fixture == "pad") {
        PadInChild(path);
        return;
    }
    const int width = fixture == "small" ? kWidth : (fixture == "hud2x" ? 1080 : 540);
    const int height = fixture == "small" ? kHeight : (fixture == "hud2x" ? 1920 : 960);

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
    renderer->SetTouchGuides(fixture.starts_with("touch"), kFullDrag);
    ScreenPanel panel;
    if (fixture == "touch-panel") {
        panel.gearCentre = kGearCentre;
        panel.gearRadius = 28.0f;
        panel.open = true;
        panel.boxes.push_back({kChosenMin, kChosenMax, "Auto", ScreenPanel::Style::Chosen});
        panel.boxes.push_back({kButtonMin, kButtonMax, "Low", ScreenPanel::Style::Button});
        renderer->SetScreenPanel(&panel);
    }
    renderer->Draw(*scene, width, height, nullptr, fixture == "touch-paused" ? "Paused" : "");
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

// Draws `fixture` through xvfb-run and reads the picture back.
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

// Relative luminance of a pixel, as the contrast ratio takes it.
float Luminance(Rgb p) {
    const auto linear = [](int c) {
        const float v = static_cast<float>(c) / 255.0f;
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * linear(p.r) + 0.7152f * linear(p.g) + 0.0722f * linear(p.b);
}

// What a text looks like in a picture: its pixels' bounding box (screen pixels from the
// bottom) and the contrast between its pixels and what lies right around them.
struct TextSample {
    int count = 0;
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    float contrast = 0.0f;
};

// Samples the pixels `isText` picks inside the box, and what lies 1.5 to 2.5 pixels (times
// `scale`) around them, where a reader's eye separates a glyph from its background: the
// contrast compares the medians of the two.
template <class IsText>
TextSample SampleText(const RgbaImage& image, Vec2 min, Vec2 max, float scale, IsText isText) {
    TextSample sample;
    std::vector<float> text;
    std::vector<float> ring;
    const int inner = std::max(1, static_cast<int>(std::lround(1.5f * scale)));
    const int outer = std::max(inner, static_cast<int>(std::lround(2.5f * scale)));
    for (float y = min.y; y <= max.y; y += 1.0f) {
        for (float x = min.x; x <= max.x; x += 1.0f) {
            const Rgb p = PixelAt(image, x, y);
            if (!isText(p)) {
                continue;
            }
            ++sample.count;
            text.push_back(Luminance(p));
            sample.left = std::min(sample.left, x);
            sample.right = std::max(sample.right, x);
            sample.bottom = std::min(sample.bottom, y);
            sample.top = std::max(sample.top, y);
            for (int d = inner; d <= outer; ++d) {
                for (const Vec2 o : {Vec2{1, 0}, Vec2{-1, 0}, Vec2{0, 1}, Vec2{0, -1}}) {
                    const Rgb q = PixelAt(image, x + o.x * d, y + o.y * d);
                    if (!isText(q)) {
                        ring.push_back(Luminance(q));
                    }
                }
            }
        }
    }
    if (text.empty() || ring.empty()) {
        return sample;
    }
    std::sort(text.begin(), text.end());
    std::sort(ring.begin(), ring.end());
    const float t = text[text.size() / 2];
    const float r = ring[ring.size() / 2];
    sample.contrast = (std::max(t, r) + 0.05f) / (std::min(t, r) + 0.05f);
    return sample;
}

bool IsWhite(Rgb p) {
    return p.r > 225 && p.g > 225 && p.b > 225;
}

bool IsRed(Rgb p) {
    return p.r > 180 && p.g < 110 && p.b < 100;
}

// The HUD reads over a light floor at the phone size and at twice its pixels: every text
// stands out from what is right around it by at least 4.5 : 1, the HUD keeps its size
// relative to the screen, and a nine-digit amount shrinks into its panel.
TEST(RenderHud, TextsContrastWithTheirSurroundAndScaleWithTheScreen) {
    ASSERT_TRUE(OnPath("xvfb-run"));
    TextSample amounts[2];
    int index = 0;
    for (const std::string fixture : {"hud", "hud2x"}) {
        RgbaImage image;
        std::string log;
        ASSERT_TRUE(DrawFixture(fixture, image, log)) << log;
        const float s = static_cast<float>(image.width) / 540.0f;
        // The amount's rectangle, from the panel's place below the top centre.
        const float centreY = static_cast<float>(image.height) - HudFixture::kPanelDown * s;
        const float left = (270.0f + HudFixture::kLabelLeft - HudFixture::kLabelWidth * 0.5f) * s;
        const TextSample amount = SampleText(
            image, {left - 10.0f * s, centreY - 40.0f * s},
            {left + (HudFixture::kLabelWidth + 150.0f) * s, centreY + 40.0f * s}, s, IsWhite);
        ASSERT_GT(amount.count, 100) << fixture;
        EXPECT_GE(amount.contrast, 4.5f) << fixture << ": white amount on the floor";
        // Shrunk to its rectangle (the text starts at its position, the rectangle's centre).
        const float start = (270.0f + HudFixture::kLabelLeft) * s;
        EXPECT_LE(amount.right, start + (HudFixture::kLabelWidth + 8.0f) * s) << fixture;
        EXPECT_GT(amount.right - amount.left, HudFixture::kLabelWidth * 0.8f * s) << fixture;
        amounts[index++] = amount;

        const Vec2 at = HudFixture::kMaxAt * s;
        const TextSample max =
            SampleText(image, at - Vec2{90, 40} * s, at + Vec2{90, 40} * s, s, IsRed);
        ASSERT_GT(max.count, 50) << fixture;
        EXPECT_GE(max.contrast, 4.5f) << fixture << ": red MAX on the floor";
    }
    // The same size relative to the screen: twice the pixels at twice the resolution.
    EXPECT_NEAR((amounts[1].top - amounts[1].bottom) / (amounts[0].top - amounts[0].bottom), 2.0f,
                0.2f);
    EXPECT_NEAR((amounts[1].right - amounts[1].left) / (amounts[0].right - amounts[0].left), 2.0f,
                0.2f);
}

// Pixels of the joystick's white (the knob, the ring) at a point of the picture.
bool WhiteNear(const RgbaImage& image, Vec2 at, float radius) {
    for (float y = at.y - radius; y <= at.y + radius; y += 1.0f) {
        for (float x = at.x - radius; x <= at.x + radius; x += 1.0f) {
            const Rgb p = PixelAt(image, x, y);
            if (p.r > 235 && p.g > 235 && p.b > 235) {
                return true;
            }
        }
    }
    return false;
}

// While the pointer is held the joystick shows: a ring round the press with the knob at
// the drag, held at the ring; once let go, neither. The "Drag to walk" hint shows until the
// first drag has ended, then fades.
TEST(RenderTouch, JoystickWhileHeldHintUntilTheFirstDrag) {
    ASSERT_TRUE(OnPath("xvfb-run"));
    RgbaImage held;
    RgbaImage released;
    RgbaImage fresh;
    std::string log;
    ASSERT_TRUE(DrawFixture("touch-held", held, log)) << log;
    ASSERT_TRUE(DrawFixture("touch-released", released, log)) << log;
    ASSERT_TRUE(DrawFixture("touch-fresh", fresh, log)) << log;
    const Vec2 knob = kPressAt + Vec2{kFullDrag, 0};  // clamped to the ring
    const Vec2 ringTop = kPressAt + Vec2{0, kFullDrag};
    EXPECT_TRUE(WhiteNear(held, knob, 3)) << "the knob at the ring's edge";
    EXPECT_TRUE(WhiteNear(held, ringTop, 3)) << "the ring round the press";
    EXPECT_FALSE(WhiteNear(held, kDragTo, 3)) << "the knob stays inside the ring";
    EXPECT_FALSE(WhiteNear(held, kPressAt + Vec2{0, kFullDrag * 0.5f}, 3)) << "a ring, not a disc";
    EXPECT_FALSE(WhiteNear(released, knob, 6));
    EXPECT_FALSE(WhiteNear(released, ringTop, 6));

    const Vec2 hint{270.0f, 960.0f * 0.12f};
    const auto hintPixels = [&](const RgbaImage& image) {
        return SampleText(image, hint - Vec2{150, 30}, hint + Vec2{150, 30}, 1.0f, IsWhite).count;
    };
    EXPECT_GT(hintPixels(fresh), 200) << "the hint before any drag";
    EXPECT_EQ(hintPixels(held), 0) << "no hint under a finger that drags";
    EXPECT_EQ(hintPixels(released), 0) << "faded a second after the first drag";
}

// Walked by the keys, the pointer is held at the screen's centre plus the full drag, but no
// joystick is drawn for it; nor the hint, as under any drag.
TEST(RenderTouch, KeysWalkWithoutADrawnJoystick) {
    ASSERT_TRUE(OnPath("xvfb-run"));
    RgbaImage steered;
    RgbaImage fresh;
    std::string log;
    ASSERT_TRUE(DrawFixture("touch-steered", steered, log)) << log;
    ASSERT_TRUE(DrawFixture("touch-fresh", fresh, log)) << log;
    const Vec2 centre{270.0f, 480.0f};
    for (Vec2 at :
         {centre + Vec2{kFullDrag, 0}, centre + Vec2{0, kFullDrag}, centre - Vec2{kFullDrag, 0}}) {
        EXPECT_EQ(WhiteNear(steered, at, 3), WhiteNear(fresh, at, 3))
            << "a ring or knob drawn at " << at.x << "," << at.y;
    }
}

// A gamepad plugged in while the window runs steers the pointer with its left stick, at full
// tilt the full drag, and pulling it out mid-walk lets go.
TEST(RenderPad, APadPluggedInSteersAndPullingItOutLetsGo) {
    ASSERT_TRUE(OnPath("xvfb-run"));
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("pinfall-pad-" + std::to_string(getpid()) + ".txt"))
                                 .string();
    std::string log;
    ASSERT_EQ(DrawUnderXvfb("pad", path, log), 0) << log;
    std::ifstream in(path);
    std::string trace;
    float drag = 0.0f;
    in >> trace >> drag;
    std::filesystem::remove(path);
    EXPECT_EQ(trace, "..DhU.") << log;
    EXPECT_GE(drag, kFullDrag);
    EXPECT_LT(drag, kFullDrag * 1.05f);
}

// The settings panel: the gear in its corner, the chosen box orange and a plain button grey
// with white text, over a dimmed picture.
TEST(RenderScreenPanel, PaintsTheGearTheBoxesAndTheDimmedPicture) {
    ASSERT_TRUE(OnPath("xvfb-run"));
    RgbaImage panel;
    RgbaImage playing;
    std::string log;
    ASSERT_TRUE(DrawFixture("touch-panel", panel, log)) << log;
    ASSERT_TRUE(DrawFixture("touch-fresh", playing, log)) << log;
    // Counts the pixels in a rectangle (origin bottom-left, as the panel's) that `is` picks.
    const auto count = [](const RgbaImage& image, Vec2 min, Vec2 max, auto is) {
        int n = 0;
        for (int y = static_cast<int>(min.y); y < static_cast<int>(max.y); ++y) {
            for (int x = static_cast<int>(min.x); x < static_cast<int>(max.x); ++x) {
                n += is(image.At(x, image.height - 1 - y)) ? 1 : 0;
            }
        }
        return n;
    };
    const auto orange = [](const std::uint8_t* p) {
        return p[0] > 220 && p[1] > 130 && p[1] < 185 && p[2] < 70;
    };
    const auto grey = [](const std::uint8_t* p) {
        return std::abs(p[0] - 71) < 12 && std::abs(p[1] - 79) < 12 && std::abs(p[2] - 97) < 12;
    };
    const auto white = [](const std::uint8_t* p) { return p[0] > 230 && p[1] > 230 && p[2] > 230; };
    const auto yellow = [](const std::uint8_t* p) {
        return p[0] > 230 && p[1] > 190 && p[2] < 110;
    };
    const int chosenArea =
        static_cast<int>((kChosenMax.x - kChosenMin.x) * (kChosenMax.y - kChosenMin.y));
    EXPECT_GT(count(panel, kChosenMin, kChosenMax, orange), chosenArea / 2);
    EXPECT_GT(count(panel, kButtonMin, kButtonMax, grey), chosenArea / 2);
    EXPECT_GT(count(panel, kButtonMin, kButtonMax, white), 40) << "no label on the button";
    EXPECT_EQ(count(playing, kChosenMin, kChosenMax, orange), 0);
    // The open panel's gear is lit yellow; the picture round the boxes is darker.
    const Vec2 gearCorner{kGearCentre.x - 20.0f, kGearCentre.y - 20.0f};
    EXPECT_GT(count(panel, gearCorner, gearCorner + Vec2{40.0f, 40.0f}, yellow), 400);
    double panelLight = 0.0;
    double playingLight = 0.0;
    for (int y = 20; y < 120; ++y) {
        for (int x = 20; x < 120; ++x) {
            for (int c = 0; c < 3; ++c) {
                panelLight += panel.At(x, y)[c];
                playingLight += playing.At(x, y)[c];
            }
        }
    }
    EXPECT_LT(panelLight, playingLight * 0.7);
}

// Paused, the picture is dimmed and says so across the middle.
TEST(RenderPaused, DimsThePictureAndSaysPausedInTheMiddle) {
    ASSERT_TRUE(OnPath("xvfb-run"));
    RgbaImage paused;
    RgbaImage playing;
    std::string log;
    ASSERT_TRUE(DrawFixture("touch-paused", paused, log)) << log;
    ASSERT_TRUE(DrawFixture("touch-fresh", playing, log)) << log;
    const Vec2 middle{270.0f, 480.0f};
    const auto words = [&](const RgbaImage& image) {
        return SampleText(image, middle - Vec2{160, 45}, middle + Vec2{160, 45}, 1.0f, IsWhite)
            .count;
    };
    EXPECT_GT(words(paused), 400) << "no white word in the middle";
    EXPECT_LT(words(playing), words(paused) / 4);
    // A corner far from the word is darker than while playing.
    double pausedLight = 0.0;
    double playingLight = 0.0;
    for (int y = 20; y < 120; ++y) {
        for (int x = 20; x < 120; ++x) {
            for (int c = 0; c < 3; ++c) {
                pausedLight += paused.At(x, y)[c];
                playingLight += playing.At(x, y)[c];
            }
        }
    }
    EXPECT_LT(pausedLight, playingLight * 0.7);
}

}  // namespace
}  // namespace pinfall::test
