#pragma once

#include <memory>
#include <string>

#include "platform/animation/Animator.h"
#include "platform/core/Scene.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/MeshRenderer.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/WorldText.h"

namespace pinfall::test {

// Scenes built in code for the renderer's tests and benchmark: what a player would see,
// without depending on the shipped level.
struct RenderFixture {
    // Where the screenshot test's scene file (fixtures/render/small.json) puts the red box
    // and the blue ball, and its HUD label's offset below the top centre.
    static constexpr Vec3 kRedBoxAt{-1.5f, 0.5f, 0.0f};
    static constexpr Vec3 kBlueBallAt{1.8f, 0.5f, 1.0f};
    static constexpr float kHudOffset = -50.0f;

    static Object& Visual(Scene& scene, const char* name, MeshRenderer::Shape shape, Vec3 at,
                          Vec3 size, const Material& material, Transform* parent = nullptr) {
        Object& object = scene.CreateObject(name, parent);
        object.GetTransform().SetLocalPosition(at);
        auto& visual = object.AddComponent<MeshRenderer>();
        visual.SetShape(shape);
        visual.SetSize(size);
        visual.SetMaterial(&material);
        return object;
    }

    static Object& MainCamera(Scene& scene, Vec3 at, Vec3 lookAt) {
        Object& camera = scene.CreateObject("Main Camera");
        camera.AddComponent<Camera>();
        camera.GetTransform().SetPosition(at);
        camera.GetTransform().LookAt(lookAt);
        return camera;
    }

    static Object& ScreenCanvas(Scene& scene) {
        Object& canvas = scene.CreateObject("Screen Canvas");
        canvas.AddComponent<Canvas>();
        return canvas;
    }

    // A text label anchored to a fraction of the screen, `offset` pixels from it.
    static Object& Label(Scene& scene, Object& canvas, const char* text, Vec2 anchor, Vec2 offset,
                         float size, Color color) {
        Object& label = scene.CreateObject(text, &canvas.GetTransform());
        auto& rect = label.AddComponent<RectTransform>();
        rect.SetAnchor(anchor);
        rect.SetSize({300, size * 1.2f});
        label.GetTransform().SetLocalPosition({offset.x, offset.y, 0});
        auto& t = label.AddComponent<Text>();
        t.SetText(text);
        t.SetFontSize(size);
        t.SetColor(color);
        return label;
    }

    // A hall like the shipped alley at its fullest: `lanes` lanes with ten pins, racked
    // balls and a counter each, and figures (animated, so they are posed) walking, standing
    // and carrying between them; a HUD with the cash total and price labels.
    static void BuildHall(Scene& scene, int lanes, int figures) {
        const Material& floor = scene.AddMaterial({"Floor", {0.62f, 0.48f, 0.34f, 1.0f}});
        const Material& lane = scene.AddMaterial({"Lane", {0.86f, 0.72f, 0.50f, 1.0f}});
        const Material& gutter = scene.AddMaterial({"Gutter", {0.25f, 0.25f, 0.3f, 1.0f}});
        const Material& pin = scene.AddMaterial({"Pin", {0.96f, 0.96f, 0.94f, 1.0f}});
        const Material& ball = scene.AddMaterial({"Ball", {0.2f, 0.35f, 0.9f, 1.0f}});
        const Material& shirt = scene.AddMaterial({"Shirt", {0.9f, 0.35f, 0.3f, 1.0f}});
        const Material& player = scene.AddMaterial({"Player", {0.2f, 0.75f, 0.4f, 1.0f}});
        const Material& wall = scene.AddMaterial({"Wall", {0.75f, 0.78f, 0.85f, 1.0f}});
        const Material& box = scene.AddMaterial({"Box", {0.85f, 0.6f, 0.25f, 1.0f}});

        const float spacing = 2.4f;
        const float width = spacing * static_cast<float>(lanes) + 6.0f;
        MainCamera(scene, {0, 17, -13}, {0, 0, 4});
        Visual(scene, "Floor", MeshRenderer::Shape::Plane, {0, 0, 4}, {width, 1, 34}, floor);
        Visual(scene, "Back Wall", MeshRenderer::Shape::Box, {0, 1.5f, 20}, {width, 3, 0.4f}, wall);
        Object& canvas = ScreenCanvas(scene);
        for (int i = 0; i < lanes; ++i) {
            const float x =
                (static_cast<float>(i) - (static_cast<float>(lanes) - 1) * 0.5f) * spacing;
            Visual(scene, "Lane", MeshRenderer::Shape::Box, {x, 0.05f, 9}, {1.4f, 0.1f, 20}, lane);
            Visual(scene, "Gutter", MeshRenderer::Shape::Box, {x - 0.85f, 0.03f, 9},
                   {0.3f, 0.06f, 20}, gutter);
            Visual(scene, "Gutter", MeshRenderer::Shape::Box, {x + 0.85f, 0.03f, 9},
                   {0.3f, 0.06f, 20}, gutter);
            // Ten pins in their triangle at the lane's end.
            for (int row = 0, n = 0; row < 4; ++row) {
                for (int k = 0; k <= row; ++k, ++n) {
                    const float px =
                        x + (static_cast<float>(k) - static_cast<float>(row) * 0.5f) * 0.3f;
                    Visual(scene, "Pin", MeshRenderer::Shape::Pin,
                           {px, 0.45f, 16.5f + static_cast<float>(row) * 0.26f},
                           {0.24f, 0.7f, 0.24f}, pin);
                }
            }
            // The rack beside the lane's start, with three balls.
            Visual(scene, "Rack", MeshRenderer::Shape::Box, {x + 1.0f, 0.3f, -1.5f},
                   {0.5f, 0.6f, 1.6f}, gutter);
            for (int b = 0; b < 3; ++b) {
                Visual(scene, "Ball", MeshRenderer::Shape::Sphere,
                       {x + 1.0f, 0.78f, -2.0f + 0.5f * static_cast<float>(b)},
                       {0.36f, 0.36f, 0.36f}, ball);
            }
            Object& counter = scene.CreateObject("Counter");
            counter.GetTransform().SetPosition({x, 3.2f, 18.5f});
            auto& text = counter.AddComponent<WorldText>();
            text.SetText(i % 2 == 0 ? "READY" : "7/10");
            text.SetColor({1, 1, 1, 1});
            text.SetFontSize(0.9f);
        }
        for (int f = 0; f < figures; ++f) {
            const bool isPlayer = f == 0;
            const float x = static_cast<float>((f * 37) % 17) - 8.0f;
            const float z = static_cast<float>((f * 53) % 13) - 6.0f;
            // Standing on the floor: a figure's origin is at its feet.
            Object& figure =
                Visual(scene, isPlayer ? "Player" : "Customer", MeshRenderer::Shape::Capsule,
                       {x * 0.6f, 0.0f, z}, {0.6f, 1.8f, 0.6f}, isPlayer ? player : shirt);
            figure.GetTransform().SetRotation(
                Quat::FromEuler(0, static_cast<float>(f * 47 % 360), 0));
            auto& animator = figure.AddComponent<Animator>();
            animator.SetControllerPath(isPlayer ? "animation/player.json"
                                                : "animation/customer.json");
            if (isPlayer || f % 3 == 1) {
                // Carrying a column of boxes or balls in the hands.
                Object& hand = scene.CreateObject("Hand", &figure.GetTransform());
                hand.GetTransform().SetLocalPosition({0, 1.1f, 0.45f});
                for (int k = 0; k < 3; ++k) {
                    Visual(scene, "Carried",
                           isPlayer ? MeshRenderer::Shape::Sphere : MeshRenderer::Shape::Box,
                           {0, 0.38f * static_cast<float>(k), 0}, {0.36f, 0.36f, 0.36f},
                           isPlayer ? ball : box, &hand.GetTransform());
                }
            }
        }
        Label(scene, canvas, "$125", {0.5f, 1.0f}, {0, -60}, 56, {1, 1, 1, 1});
        Label(scene, canvas, "$250", {0.25f, 0.35f}, {0, 0}, 28, {1, 0.95f, 0.4f, 1});
        Label(scene, canvas, "+5$", {0.6f, 0.5f}, {0, 0}, 36, {0.4f, 1, 0.4f, 0.7f});
        Object& icon = scene.CreateObject("Cash Icon", &canvas.GetTransform());
        icon.AddComponent<RectTransform>().SetAnchor({0.5f, 1.0f});
        icon.GetTransform().SetLocalPosition({-95, -60, 0});
        auto& image = icon.AddComponent<Image>();
        image.SetSprite("cash");
        image.SetSize({56, 34});
    }

    // Sets the figures walking (all but every third, which carry) for a lively hall.
    static void StartFigures(Scene& scene) {
        int n = 0;
        for (Animator* animator : scene.FindAll<Animator>()) {
            animator->SetFloat("Move", n % 3 == 2 ? 0.0f : 1.0f);
            animator->SetBool("WithBall", n % 3 == 1 || n == 0);
            ++n;
        }
    }
};

}  // namespace pinfall::test
