#!/usr/bin/env python3
"""Writes the screen templates and the view registry (ViewInfoSystem.json) under content/Views, and
the gallery scene (Scenes/Gallery.json) with its views, data and templates.

The templates are authored content; this script is how they were laid out (portrait 1080x1920),
kept so that a layout change is one edit here and a re-run, not fifteen hand edits of JSON."""
import json
import os
import struct
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")

DIM = "#05070FD8"
PANEL = "#18223AF2"
ROW = "#22304EFF"
GOLD = "#FFD45AFF"
WHITE = "#FFFFFFFF"
SOFT = "#C8D2F0FF"
BUTTON = "#3C6FF0FF"
GREEN = "#2FAE5AFF"
BADGE_INK = "#3D2100FF"
UPPER_CENTER, MIDDLE_LEFT, MIDDLE_CENTER, MIDDLE_RIGHT = 1, 3, 4, 5


def rect(amin, amax, size, pos=(0, 0), pivot=(0.5, 0.5)):
    return {"anchorMin": list(amin), "anchorMax": list(amax), "pivot": list(pivot), "size": list(size),
            "position": list(pos)}


def stretch(left=0, bottom=0, right=0, top=0):
    # Insets from the parent's edges.
    return rect((0, 0), (1, 1), (-(left + right), -(top + bottom)), ((left - right) / 2, (bottom - top) / 2))


def obj(name, r, components=(), children=(), tag=None, active=True):
    o = {"name": name, "rect": r}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def image(sprite="Sprites/UI/white", color=WHITE, raycast=True, **extra):
    """An image; without a sprite (None) a plain rectangle of its colour."""
    c = {"type": "Image", "sprite": sprite, "color": color}
    if sprite is None:
        del c["sprite"]
    if not raycast:
        c["raycastTarget"] = False
    c.update(extra)
    return c


def text(t, size=48, color=WHITE, align=MIDDLE_CENTER, shrink=False):
    c = {"type": "Text", "text": t, "fontSize": size, "color": color, "alignment": align, "raycastTarget": False}
    if shrink:
        c["shrinkToFit"] = True  # one line whatever the number in it
    return c


def label(name, r, t, size=48, color=WHITE, align=MIDDLE_CENTER, active=True, shrink=False, children=()):
    return obj(name, r, [text(t, size, color, align, shrink)], children, active=active)


def button(path, name, r, caption=None, icon=None, color=BUTTON, size=52, kind="KAVButton", children=(),
           icon_size=120, icon_y=24, group=False):
    """A button: a tinted panel that takes the pointer, an optional icon and caption."""
    kids = []
    if icon:
        kids.append(obj("icon", rect((0.5, 0.5), (0.5, 0.5), (icon_size, icon_size), (0, icon_y if caption else 0)),
                        [image(icon, raycast=False, preserveAspect=True)]))
    if caption is not None:
        kids.append(obj("caption", stretch(8, 8, 8, 8) if not icon else rect((0, 0), (1, 0), (0, 60), (0, 36)),
                        [text(caption, size if not icon else 34)]))
    comps = [image("Sprites/UI/button", color)]
    if group:
        comps.append({"type": "CanvasGroup"})  # lets the code fade the whole button
    if kind == "KAVButton":
        comps.append({"type": "KAVButton", "scaleObject": path + "/" + name})
    else:
        comps.append({"type": "Button"})
    return obj(name, r, comps, kids + list(children), tag="UI")


def view(name, components, children, background=True):
    comps = []
    if background:
        comps.append(image(color=DIM))  # covers the play area: taps do not reach the game
    comps += list(components) + [{"type": "CanvasGroup"}]
    return {"object": obj(name, stretch(), comps, children, tag="UI" if background else None)}


def panel(children, left=60, bottom=150, right=60, top=150):
    return obj("Panel", stretch(left, bottom, right, top), [image("Sprites/UI/panel", PANEL)], children, tag="UI")


def back_button(path, caption="Back"):
    # At the bottom of the panel, within thumb reach.
    return button(path, "btn_Back", rect((0.5, 0), (0.5, 0), (420, 150), (0, 130)), caption)


def title(t):
    return label("Title", rect((0, 1), (1, 1), (0, 140), (0, -100)), t, 72, GOLD)


def loading_view():
    n = "ZPTLoadingView"
    return {"object": obj(n, stretch(), [
        image(color="#0B1020FF"),
        {"type": n, "img_BG": n, "img_Logo": n + "/img_Logo", "loadingText": n + "/loadingText",
         "loadingBar": n + "/Bar/loadingBar"},
        {"type": "CanvasGroup"}], [
        obj("img_Logo", rect((0.5, 0.5), (0.5, 0.5), (520, 520), (0, 260)),
            [image("Sprites/Skins/level_1_0", raycast=False, preserveAspect=True)]),
        label("Name", rect((0.5, 0.5), (0.5, 0.5), (900, 140), (0, -70)), "Tapfield", 96, GOLD),
        obj("Bar", rect((0.5, 0), (0.5, 0), (820, 56), (0, 420)), [image("Sprites/UI/meter_back", raycast=False)], [
            obj("loadingBar", stretch(), [image("Sprites/UI/meter_fill", GOLD, raycast=False, imageType=1, fillAmount=0)])]),
        label("loadingText", rect((0.5, 0), (0.5, 0), (820, 90), (0, 330)), "Loading 0%", 48, SOFT),
    ], tag="UI")}


def in_game_view():
    n = "ZPTInGameView"
    top = n + "/TopPanel"
    bottom = n + "/BottomBar"
    buttons = [("btn_ClickPower", "Powers", "Sprites/UI/icon_power", BUTTON),
               ("btn_AutoClick", "Auto x30s", "Sprites/UI/icon_video", GREEN),
               ("btn_Skin", "Skins", "Sprites/UI/icon_skin", BUTTON),
               ("btn_Setting", "Settings", "Sprites/UI/icon_settings", BUTTON)]
    comp = {"type": n, "txt_XClaim": top + "/txt_XClaim", "img_XClaim": top + "/Meter/img_XClaim",
            "txt_Score": top + "/txt_Score", "txt_SPC": top + "/txt_SPC", "txt_SPS": top + "/txt_SPS",
            "txt_AutoClickTime": n + "/txt_AutoClickTime"}
    for b, *_ in buttons:
        comp[b] = bottom + "/" + b
    comp["group_AutoClick"] = bottom + "/btn_AutoClick"
    return {"object": obj(n, stretch(), [comp, {"type": "CanvasGroup"}], [
        # The score at the top, multiplier and meter right under it; the bar's sprite is square
        # along the screen's top edge, so no sky shows in its corners.
        obj("TopPanel", rect((0, 1), (1, 1), (0, 330), (0, 0), (0.5, 1)), [image("Sprites/UI/bar_top", PANEL)], [
            label("txt_Score", rect((0, 1), (1, 1), (-80, 130), (0, -20), (0.5, 1)), "0", 110, GOLD),
            label("txt_SPC", rect((0, 1), (0.5, 1), (-60, 70), (0, -160), (0.5, 1)), "SPC:+ 1", 44, SOFT, MIDDLE_LEFT),
            label("txt_SPS", rect((0.5, 1), (1, 1), (-60, 70), (0, -160), (0.5, 1)), "SPS:+ 0", 44, SOFT, MIDDLE_RIGHT),
            label("txt_XClaim", rect((0, 1), (0, 1), (160, 80), (110, -270)), "x1", 64, GOLD),
            obj("Meter", rect((0, 1), (1, 1), (-260, 44), (90, -270)), [image("Sprites/UI/meter_back", raycast=False)], [
                obj("img_XClaim", stretch(), [image("Sprites/UI/meter_fill", GOLD, raycast=False, imageType=1,
                                                    fillAmount=0)])]),
        ], tag="UI"),
        label("txt_AutoClickTime", rect((0.5, 1), (0.5, 1), (800, 90), (0, -380)), "Auto Click: 30", 56, GOLD),
        # Buttons within thumb reach along the bottom edge, above the anchored banner's 162 px strip.
        obj("BottomBar", rect((0, 0), (1, 0), (0, 220), (0, 162), (0.5, 0)), [image("Sprites/UI/panel", PANEL)], [
            button(bottom, b, rect((0.5, 0.5), (0.5, 0.5), (200, 200), (-390 + 260 * i, 0)), caption, icon, color,
                   icon_size=104, icon_y=28, group=b == "btn_AutoClick")
            for i, (b, caption, icon, color) in enumerate(buttons)], tag="UI"),
    ])}


def power_row():
    n = "ZPTPowerButton"
    return {"object": obj(n, rect((0, 1), (1, 1), (0, 210), (0, 0), (0.5, 1)), [
        image("Sprites/UI/panel", ROW),
        {"type": n, "iconPower": n + "/iconPower", "txt_PowerName": n + "/txt_PowerName",
         "tex_PowerDes": n + "/tex_PowerDes", "txt_NumberBuy": n + "/txt_NumberBuy",
         "txt_PowerPrice": n + "/btn_Power/txt_PowerPrice", "btn_Power": n + "/btn_Power"}], [
        obj("iconPower", rect((0, 0.5), (0, 0.5), (120, 120), (80, 0)), [image("Sprites/Powers/power_01", raycast=False,
                                                                               preserveAspect=True)]),
        # Name and description take what the icon, the count and the price leave (160 px from the
        # left, 350 from the right), so the longest of them never runs under the count.
        label("txt_PowerName", rect((0, 1), (1, 1), (-510, 70), (-95, -30), (0.5, 1)), "Power", 44, WHITE, MIDDLE_LEFT,
              shrink=True),
        label("tex_PowerDes", rect((0, 1), (1, 1), (-510, 60), (-95, -100), (0.5, 1)), "+1 scores/click", 34, SOFT,
              MIDDLE_LEFT, shrink=True),
        label("txt_NumberBuy", rect((1, 0.5), (1, 0.5), (90, 100), (-295, 0)), "0", 52, GOLD, shrink=True),
        # Greyed, price and all, while the score does not cover the price.
        button(n, "btn_Power", rect((1, 0.5), (1, 0.5), (220, 140), (-130, 0)), None, kind="Button", color=GREEN,
               children=[label("txt_PowerPrice", stretch(14, 8, 14, 8), "15", 48, shrink=True)]),
    ], tag="UI")}


def click_power_view():
    n = "ZPTClickPowerView"
    p = n + "/Panel"
    return view(n, [{"type": n, "contentParent": p + "/Scroll/Viewport/Content", "powerButtonPrefab": "@Views/ZPTPowerButton",
                     "btn_Back": p + "/btn_Back", "objectsAnimation": [p]}], [
        panel([
            title("Powers"),
            obj("Scroll", stretch(30, 240, 30, 190), [{"type": "ScrollRect", "content": p + "/Scroll/Viewport/Content",
                                                       "viewport": p + "/Scroll/Viewport", "horizontal": False}], [
                obj("Viewport", stretch(), [image(color="#00000030"), {"type": "RectMask2D"}], [
                    obj("Content", rect((0, 1), (1, 1), (0, 0), (0, 0), (0.5, 1)),
                        [{"type": "VerticalLayoutGroup", "spacing": 16, "paddingTop": 10, "paddingBottom": 10,
                          "paddingLeft": 10, "paddingRight": 10}])], tag="UI")], tag="UI"),
            back_button(p),
        ])])


def skin_view():
    n = "ZPTSkinView"
    p = n + "/Panel"
    return view(n, [{"type": n, "btn_Back": p + "/btn_Back", "btn_Next": p + "/btn_Next", "btn_Previous": p + "/btn_Previous",
                     "btn_Select": p + "/btn_Select", "icon_Skin": p + "/icon_Skin", "txt_SkinLevel": p + "/txt_SkinLevel",
                     "txt_Select": p + "/btn_Select/txt_Select", "obj_Lock": p + "/obj_Lock", "objectsAnimation": [p],
                     # A locked skin shows darkened under a padlock; the action button is green
                     # only when it unlocks or selects, slate with gold on the selected skin,
                     # grey on one still out of reach.
                     "color_SkinUnlocked": WHITE, "color_SkinLocked": "#404866FF",
                     "color_ButtonAction": GREEN, "color_ButtonSelected": "#263F66FF", "color_ButtonLocked": "#36383FFF",
                     "color_TextAction": WHITE, "color_TextSelected": GOLD, "color_TextLocked": "#9AA2B8FF"}], [
        panel([
            title("Skins"),
            label("txt_SkinLevel", rect((0.5, 1), (0.5, 1), (700, 100), (0, -230)), "Level 1", 64, WHITE),
            obj("icon_Skin", rect((0.5, 0.5), (0.5, 0.5), (620, 620), (0, 90)),
                [image("Sprites/Skins/level_1_0", raycast=False, preserveAspect=True)]),
            obj("obj_Lock", rect((0.5, 0.5), (0.5, 0.5), (220, 220), (0, 90)),
                [image("Sprites/UI/icon_lock", raycast=False, preserveAspect=True)], active=False),
            button(p, "btn_Previous", rect((0, 0.5), (0, 0.5), (150, 170), (110, 90)), icon="Sprites/UI/icon_previous",
                   icon_size=110),
            button(p, "btn_Next", rect((1, 0.5), (1, 0.5), (150, 170), (-110, 90)), icon="Sprites/UI/icon_next",
                   icon_size=110),
            button(p, "btn_Select", rect((0.5, 0), (0.5, 0), (560, 160), (0, 340)), None, color=GREEN,
                   children=[label("txt_Select", stretch(8, 8, 8, 8), "Selected", 60)]),
            back_button(p),
        ])])


def new_skin_reward_view():
    n = "ZPTNewSkinRewardView"
    p = n + "/Panel"
    return view(n, [{"type": n, "btn_Back": p + "/btn_Back", "btn_Claim": p + "/btn_Claim", "objectsAnimation": [p]}], [
        panel([
            title("New skin!"),
            obj("Skin", rect((0.5, 0.5), (0.5, 0.5), (560, 560), (0, 150)),
                [image("Sprites/Skins/level_12_0", raycast=False, preserveAspect=True)]),
            label("Offer", rect((0, 0.5), (1, 0.5), (-100, 120), (0, -200)), "Watch a video to unlock Level 12", 48, SOFT),
            button(p, "btn_Claim", rect((0.5, 0), (0.5, 0), (600, 170), (0, 330)), "Claim", color=GREEN, size=60),
            back_button(p, "No thanks"),
        ], 90, 300, 90, 300)])


def setting_view():
    n = "ZPTSettingView"
    p = n + "/Panel"

    def slider(name, gauge, y):
        # A pill track, the gold fill up to the value and a knob on its end; the slider takes the
        # pointer over the whole row, taller than the track, as a finger needs.
        path = p + "/" + name
        return obj(name, rect((0.5, 0.5), (0.5, 0.5), (800, 110), (0, y)), [
            image(color="#00000000"),
            {"type": "Slider", "minValue": 0, "maxValue": 1, "value": 1, "handleRect": path + "/Handle"}], [
            obj("Track", rect((0, 0.5), (1, 0.5), (0, 44)), [image("Sprites/UI/pill", "#2A3048FF", raycast=False)]),
            obj(gauge, rect((0, 0.5), (1, 0.5), (0, 44)),
                [image("Sprites/UI/pill", GOLD, raycast=False, imageType=1, fillAmount=1)]),
            obj("Handle", rect((1, 0.5), (1, 0.5), (96, 96)), [image("Sprites/UI/knob", raycast=False)])],
            tag="UI")

    def row(name, caption, y):
        # The caption on the left, the value as a percentage on the right, the slider below.
        gauge = "img_" + name
        return [label(name + "Label", rect((0.5, 0.5), (0.5, 0.5), (800, 80), (0, y)), caption, 52, SOFT, MIDDLE_LEFT),
                label("txt_" + name, rect((0.5, 0.5), (0.5, 0.5), (800, 80), (0, y)), "100%", 52, GOLD, MIDDLE_RIGHT),
                slider("slider_" + name, gauge, y - 100)]

    return view(n, [{"type": n, "btn_Back": p + "/btn_Back", "slider_Music": p + "/slider_Music",
                     "slider_Sound": p + "/slider_Sound", "img_Music": p + "/slider_Music/img_Music",
                     "img_Sound": p + "/slider_Sound/img_Sound", "txt_Music": p + "/txt_Music",
                     "txt_Sound": p + "/txt_Sound", "objectsAnimation": [p]}], [
        # The panel holds the title, the two rows and the back button, and no more.
        panel([
            title("Settings"),
            *row("Music", "Music", 250),
            *row("Sound", "Sound", -20),
            back_button(p),
        ], 90, 470, 90, 470)])


def ad_badge(r, ink=BADGE_INK):
    """The "Ad" badge every ad carries: a gold chip with "Ad" written on it."""
    return obj("AdBadge", r, [image("Sprites/Ads/badge", raycast=False)], [
        label("text", stretch(), "Ad", int(r["size"][1] * 0.62), ink)])


def native_ad_layout(path, name, r, icon_size, headline_size):
    """One native-ad layout: icon, AdChoices logo, headline, the "Ad" badge and advertiser, and
    the call to action. The headline has the width from the icon to the AdChoices logo, one line
    of an app's name at both screen sizes."""
    p = path + "/" + name
    left = icon_size + 60  # where the texts start, from the layout's left edge
    width = 880 - left - 100  # up to the AdChoices logo (the slot is 880 wide)
    return obj(name, r, [image("Sprites/UI/panel", ROW, raycast=False),
                         {"type": "KAVNativeAdView", "icon": p + "/icon", "adChoices": p + "/adChoices",
                          "headline": p + "/headline", "advertiser": p + "/advertiser",
                          "callToAction": p + "/CallToAction/callToAction"}], [
        obj("icon", rect((0, 1), (0, 1), (icon_size, icon_size), (30 + icon_size / 2, -30 - icon_size / 2)),
            [{"type": "RawImage", "texture": "Sprites/UI/white", "color": WHITE}]),
        obj("adChoices", rect((1, 1), (1, 1), (60, 60), (-45, -45)), [{"type": "RawImage", "texture": "Sprites/UI/white"}]),
        label("headline", rect((0, 1), (0, 1), (width, 90), (left, -40), (0, 1)), "", headline_size, WHITE, MIDDLE_LEFT),
        ad_badge(rect((0, 1), (0, 1), (82, 48), (left, -141), (0, 1))),
        label("advertiser", rect((0, 1), (0, 1), (width - 100, 60), (left + 100, -135), (0, 1)), "", 36, SOFT,
              MIDDLE_LEFT),
        obj("CallToAction", rect((1, 0), (1, 0), (320, 120), (-190, 90)), [image("Sprites/UI/button", GREEN)], [
            label("callToAction", stretch(8, 8, 8, 8), "", 46)]),
    ])


def native_ads_view():
    n = "ZPTNativeAdsView"
    p = n + "/Panel"
    slot = p + "/AdSlot"
    return view(n, [{"type": n, "text_CountDown": p + "/text_CountDown", "btn_Close": p + "/btn_Close"}], [
        panel([
            title("Sponsored"),
            # The slot binds a pooled native ad to each layout while the screen is up.
            obj("AdSlot", stretch(40, 330, 40, 200),
                [{"type": "KAVNativeAdSlot", "views": [slot + "/NativeAdLarge", slot + "/NativeAdSmall"]}], [
                native_ad_layout(slot, "NativeAdLarge", rect((0, 1), (1, 1), (0, 560), (0, 0), (0.5, 1)), 260, 52),
                native_ad_layout(slot, "NativeAdSmall", rect((0, 0), (1, 0), (0, 380), (0, 0), (0.5, 0)), 180, 46),
            ]),
            # The countdown runs where the close button appears: "Close in" and the digit, the
            # caption a child of the digit's label, so it goes when the countdown goes.
            label("text_CountDown", rect((0.5, 0), (0.5, 0), (120, 150), (110, 130)), "5", 80, GOLD, MIDDLE_LEFT,
                  children=[label("Caption", rect((0, 0.5), (0, 0.5), (360, 150), (-204, 0)), "Close in", 56, SOFT,
                                  MIDDLE_RIGHT)]),
            button(p, "btn_Close", rect((0.5, 0), (0.5, 0), (420, 150), (0, 130)), "Close"),
        ])])


# The house ads' palette, as [r, g, b, a] in 0..1.
HOUSE_STRIP = [0.97, 0.96, 0.93, 1]
HOUSE_STRIP_TEXT = [0.13, 0.15, 0.22, 1]
HOUSE_STRIP_SOFT = [0.33, 0.36, 0.45, 1]
HOUSE_SHADE = [0.03, 0.04, 0.09, 1]
HOUSE_BAR = [0, 0, 0, 0.45]
HOUSE_GOLD = [1, 0.83, 0.35, 1]
HOUSE_SOFT = [0.86, 0.89, 0.96, 1]
HOUSE_INK = [0.24, 0.13, 0, 1]
HOUSE_BUTTON = [0.24, 0.44, 0.94, 1]
HOUSE_TOAST = [0.06, 0.07, 0.12, 0.94]
HOUSE_TRACK = [0.1, 0.1, 0.16, 0.85]


def f32(x):
    """x in single precision, as the engine holds it."""
    return struct.unpack("f", struct.pack("f", x))[0]


def single(x):
    """The shortest number that reads back as x in single precision."""
    x = f32(x)
    if x == int(x):
        return int(x)
    for digits in range(1, 10):
        d = float("%.*g" % (digits, x))
        if f32(d) == x:
            return d
    return x


def house_strip(n, height, y, icon_size, name_size, pitch_size, clickable):
    """A banner strip along the bottom, `height` high and `y` above it: the app's icon at the
    left, the call to action at the right, the name and pitch between them, the "Ad" badge in the
    top-left corner. Its sizes follow from the height, worked out step by step in single
    precision, so that they land on the same sub-pixel positions whatever computes them."""
    p = "HouseAds/" + n
    pad = f32((height - icon_size) / 2)
    badge = max(40, f32(height * f32(0.28)))
    cta_w, cta_h = f32(height * f32(1.45)), f32(height * f32(0.6))
    left = f32(f32(f32(pad + 14) + icon_size) + 24)  # where the texts start
    right = f32(f32(cta_w + 30) + 24)  # and their room from the right edge
    comps = [image(None, HOUSE_STRIP)]
    if clickable:
        comps.append({"type": "Button"})  # the whole strip is the ad's button
    comps.append({"type": "HouseStrip", "icon": p + "/icon", "name": p + "/texts/name", "pitch": p + "/texts/pitch",
                  "cta": p + "/cta", "ctaLabel": p + "/cta/caption", **({"button": p} if clickable else {})})
    return obj(n, rect((0, 0), (1, 0), (0, height), (0, y), (0.5, 0)), comps, [
        obj("icon", rect((0, 0.5), (0, 0.5), (icon_size, icon_size), (single(pad + 14), 0), (0, 0.5)),
            [image(None, raycast=False, preserveAspect=True)]),
        ad_badge(rect((0, 1), (0, 1), (single(f32(badge * 12) / 7), single(badge)), (8, -8), (0, 1)), HOUSE_INK),
        obj("cta", rect((1, 0.5), (1, 0.5), (single(cta_w), single(cta_h)), (-30, 0), (1, 0.5)),
            [image("Sprites/UI/button", HOUSE_BUTTON, raycast=False)], [
            label("caption", stretch(), "Install", int(f32(cta_h * f32(0.4))))]),
        obj("texts", rect((0, 0), (1, 1), (single(-f32(left + right)), single(-pad)),
                          (single(f32(left - right) / 2), 0)), [], [
            label("name", rect((0, 0.5), (1, 1), (0, 0)), "Tapfield Pro", name_size, HOUSE_STRIP_TEXT, MIDDLE_LEFT),
            label("pitch", rect((0, 0), (1, 0.5), (0, 0)), "Tap faster, score more", pitch_size, HOUSE_STRIP_SOFT,
                  MIDDLE_LEFT)]),
    ], tag="UI", active=False)


def house_full_screen():
    """The full-screen creative: the app's picture over the whole screen (a dark backdrop without
    one), the bar across the top with the badge and the kind of ad, the app on the plain lower
    half of its picture, a rewarded video's progress, and Close or Skip at the bottom, within
    thumb reach, where the countdown runs until Close comes."""
    n = "HouseFullScreen"
    p = "HouseAds/" + n

    def at(size, y):  # centred, `y` above the bottom edge
        return rect((0.5, 0), (0.5, 0), size, (0, y))

    return obj(n, stretch(), [
        image(None, HOUSE_SHADE),
        {"type": n, "picture": p, "icon": p + "/icon", "name": p + "/name", "pitch": p + "/pitch",
         "cta": p + "/btn_CallToAction", "ctaLabel": p + "/btn_CallToAction/caption",
         "ctaButton": p + "/btn_CallToAction",
         "title": p + "/TopBar/title", "countdown": p + "/countdown", "progress": p + "/progress",
         "progressFill": p + "/progress/fill", "reward": p + "/reward", "close": p + "/btn_Close",
         "closeLabel": p + "/btn_Close/caption"}], [
        obj("TopBar", rect((0, 1), (1, 1), (0, 160), (0, 0), (0.5, 1)), [image(None, HOUSE_BAR, raycast=False)], [
            ad_badge(rect((0, 0.5), (0, 0.5), (120, 70), (40, 0), (0, 0.5)), HOUSE_INK),
            label("title", rect((0.5, 0), (0.5, 1), (520, 0)), "Advertisement", 44)], tag="UI"),
        obj("icon", at((240, 240), 940), [image(None, raycast=False, preserveAspect=True)]),
        label("name", at((1000, 130), 740), "Tapfield", 92),
        label("pitch", at((1000, 80), 640), "House ad", 46, HOUSE_SOFT),
        obj("btn_CallToAction", at((680, 170), 480), [image("Sprites/UI/button", HOUSE_BUTTON), {"type": "Button"}], [
            label("caption", stretch(), "Learn more", 64)], tag="UI"),
        obj("progress", at((860, 30), 270), [image(None, HOUSE_TRACK, raycast=False)], [
            obj("fill", stretch(), [image(None, HOUSE_GOLD, raycast=False, imageType=1)])], tag="UI"),
        label("reward", at((860, 80), 340), "Reward in 10", 46, HOUSE_GOLD),
        label("countdown", at((420, 120), 140), "Close in 5", 44, HOUSE_SOFT),
        obj("btn_Close", at((320, 120), 140), [image("Sprites/UI/button", HOUSE_BUTTON), {"type": "Button"}], [
            label("caption", stretch(), "Close", 50)], tag="UI"),
    ], tag="UI", active=False)


def house_ads():
    """The simulated ad network's ads, as the game scene's HouseAds places them over everything:
    the adaptive banner along the bottom, the taller collapsible banner right above it, the
    full-screen creative, and the toast that says what a click did (in the upper middle, letting
    taps through). Each part keeps the texts and colours an ad without an app shows."""
    p = "HouseAds/HouseToast"
    return {"object": obj("HouseAds", stretch(), [], [
        house_strip("HouseBanner", 162, 0, 122, 40, 30, clickable=True),
        house_strip("HouseCollapseBanner", 250, 162, 196, 50, 34, clickable=False),
        house_full_screen(),
        obj("HouseToast", rect((0.5, 0.5), (0.5, 0.5), (960, 170), (0, 220)), [
            image("Sprites/UI/button", HOUSE_TOAST, raycast=False),
            {"type": "CanvasGroup", "blocksRaycasts": False},
            {"type": "HouseToast", "fade": p, "label": p + "/text"}], [
            label("text", stretch(35, 10, 35, 10), "", 40)], active=False),
    ])}


VIEWS = {
    "ZPTLoadingView": loading_view,
    "ZPTInGameView": in_game_view,
    "ZPTPowerButton": power_row,
    "ZPTClickPowerView": click_power_view,
    "ZPTSkinView": skin_view,
    "ZPTNewSkinRewardView": new_skin_reward_view,
    "ZPTSettingView": setting_view,
    "ZPTNativeAdsView": native_ads_view,
    "HouseAds": house_ads,
}
REGISTERED = ["ZPTLoadingView", "ZPTInGameView", "ZPTClickPowerView", "ZPTSkinView", "ZPTSettingView",
              "ZPTNativeAdsView", "ZPTNewSkinRewardView"]


def dumps(value, depth=0):
    """JSON indented by two spaces, except that a list of plain values (a position, a size, a
    colour) stays on one line: as easy to read, and a third of the characters for the game's
    parser to step over at every start."""
    pad = "  " * (depth + 1)
    if isinstance(value, dict) and value:
        items = [pad + json.dumps(k) + ": " + dumps(v, depth + 1) for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + "  " * depth + "}"
    if isinstance(value, list) and any(isinstance(v, (dict, list)) for v in value):
        items = [pad + dumps(v, depth + 1) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + "  " * depth + "]"
    return json.dumps(value)


def write(path, doc):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(dumps(doc) + "\n")


def registry(name, views):
    return {"object": {"name": name, "components": [
        {"type": "KAVViewInfoSystem", "ViewInfos": [{"ViewName": v, "Address": "Views/" + v} for v in views]}]}}


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else ROOT
    for name, make in VIEWS.items():
        write(os.path.join(root, "Views", name + ".json"), make())
    write(os.path.join(root, "Views", "ViewInfoSystem.json"), registry("ViewInfoSystem", REGISTERED))
    import gallery
    gallery.write_all(root, write, registry)


if __name__ == "__main__":
    main()
