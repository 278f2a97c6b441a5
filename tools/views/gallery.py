"""The gallery scene: the toolkit pieces the game does not place, one tab each, as a game built on
the toolkit would place them. Written by make_views.py, with the views the gallery opens, its
view registry, the daily calendar's data and the bundled download. The backgrounds template
(Templates/GalleryBackgrounds.json) is written by hand: its layers are tuned to the generated art."""
import os

from make_views import (BUTTON, DIM, GOLD, GREEN, MIDDLE_CENTER, MIDDLE_LEFT, MIDDLE_RIGHT, PANEL, ROW, SOFT, WHITE,
                        button, image, label, obj, rect, stretch, text)

TOP_BAR = 190  # the title and the diamond counter, above every tab
TAB_BAR = 200  # the tab buttons
SLATE = "#46506EFF"
TAB_NORMAL = "#2A3552FF"
DIAMOND = "Sprites/Gallery/diamond"

WINDOW = "Canvas/GalleryWindow"
TABBAR = WINDOW + "/Tabbar"
TABS = [("Wheel", "WheelTab"), ("Daily", "DailyTab"), ("Lists", "ListsTab"), ("Backgrounds", "BackgroundsTab"),
        ("Network", "NetworkTab")]
# A caption shorter than its tab's name where the name would have to shrink to fit the button.
CAPTIONS = {"Backgrounds": "Scenery"}

PRIZES = [("Pebble", 5), ("Shard", 10), ("Crystal", 15), ("Jewel", 20), ("Gem", 25), ("Treasure", 50),
          ("Hoard", 75), ("Jackpot", 100)]
DAILY = [10, 20, 30, 50, 80, 120, 200]
LISTS = [("Fruit", ["Apple", "Apricot", "Banana", "Blueberry", "Cherry", "Coconut", "Fig", "Grape", "Kiwi",
                    "Lemon", "Mango", "Melon", "Peach", "Pear"]),
         ("Planets and moons", ["Mercury", "Venus", "Earth", "Moon", "Mars", "Phobos", "Jupiter", "Europa",
                                "Saturn", "Titan", "Uranus", "Neptune", "Triton", "Pluto"]),
         ("Gems", ["Amber", "Amethyst", "Diamond", "Emerald", "Garnet", "Jade", "Jasper", "Onyx", "Opal", "Pearl",
                   "Quartz", "Ruby", "Sapphire", "Topaz"])]
DOWNLOAD = "Data/GalleryDownload.txt"


def tab_panel(children):
    # A tab's content fills the area between the top bar and the tab buttons.
    return obj("Panel", stretch(40, 30, 40, 30), [image("Sprites/UI/panel", PANEL)], children, tag="UI")


def heading(t, y=-80):
    return label("Title", rect((0, 1), (1, 1), (-80, 110), (0, y)), t, 68, GOLD)


def body(name, t, y, height=200, size=42):
    return label(name, rect((0, 1), (1, 1), (-120, height), (0, y), (0.5, 1)), t, size, SOFT)


def tab_view(name, components, children, active=False):
    return obj(name, stretch(), list(components) + [{"type": "CanvasGroup"}], children, active=active)


# ---------------------------------------------------------------- tabs

def wheel_tab():
    p = TABBAR + "/WheelTab/Panel"
    return tab_view("WheelTab", [{"type": "DemoView2", "btn_Next": p + "/btn_Next"}], [
        tab_panel([
            heading("Lucky wheel"),
            body("Explain", "Views open views: this tab is a DemoView2. Its Next opens a DemoView1 on top of it, "
                            "and that one's Next opens the wheel.", -160, 240),
            obj("Preview", rect((0.5, 0.5), (0.5, 0.5), (560, 560), (0, -40)),
                [image("Sprites/Gallery/wheel", raycast=False, preserveAspect=True)]),
            button(p, "btn_Next", rect((0.5, 0), (0.5, 0), (460, 150), (0, 130)), "Next"),
        ])])


def daily_tab():
    d = TABBAR + "/DailyTab"
    cell = d + "/Panel/List/Cell"
    return tab_view("DailyTab", [
        {"type": "KAVDailyRewardPopUp", "DailyRewardDataSystem": "@Data/GalleryDailyReward", "templateCell": cell},
        {"type": "GalleryDailyTab", "popup": d}], [
        tab_panel([
            heading("Daily reward"),
            body("Explain", "A reward for each day you play, claimed in order.", -150, 80, 40),
            obj("List", rect((0, 1), (1, 1), (-60, 0), (0, -250), (0.5, 1)),
                [{"type": "VerticalLayoutGroup", "spacing": 14}], [
                    obj("Cell", rect((0, 1), (1, 1), (0, 150), (0, 0), (0.5, 1)), [
                        image("Sprites/UI/panel", ROW),
                        {"type": "KAVDefaultDailyItem", "Day": 0, "inActiveDaily": cell + "/Locked",
                         "activeDaily": cell + "/btn_ClaimDaily", "receviedDaily": cell + "/Claimed",
                         "titleTexts": [cell + "/Title"], "itemTexts": [cell + "/Reward"], "icons": [cell + "/icon"],
                         "claimButton": cell + "/btn_ClaimDaily"}], [
                        label("Title", rect((0, 0.5), (0, 0.5), (190, 100), (125, 0)), "DAY 0", 46, GOLD),
                        obj("icon", rect((0, 0.5), (0, 0.5), (90, 90), (280, 0)),
                            [image(DIAMOND, raycast=False, preserveAspect=True)]),
                        label("Reward", rect((0, 0.5), (0, 0.5), (300, 100), (490, 0)), "10 diamonds", 40, WHITE,
                              MIDDLE_LEFT, shrink=True),
                        obj("Locked", rect((1, 0.5), (1, 0.5), (250, 110), (-155, 0)), [], [
                            obj("lock", rect((0, 0.5), (0, 0.5), (70, 70), (45, 0)),
                                [image("Sprites/UI/icon_lock", raycast=False, preserveAspect=True)]),
                            label("text", rect((0, 0.5), (0, 0.5), (160, 90), (165, 0)), "Locked", 40, SOFT)]),
                        button(cell, "btn_ClaimDaily", rect((1, 0.5), (1, 0.5), (250, 110), (-155, 0)), "Claim",
                               color=GREEN, kind="Button", size=46),
                        label("Claimed", rect((1, 0.5), (1, 0.5), (250, 110), (-155, 0)), "Claimed \u2713", 42, GOLD),
                    ], tag="UI", active=False)]),
        ])])


def list_page(path, index, title, rows):
    p = path + "/Page%d" % index
    width = 940
    return obj("Page%d" % index, rect((0, 0), (0, 1), (width - 20, -20), (index * width + 10, 0), (0, 0.5)), [
        image("Sprites/UI/panel", ROW),
        {"type": "KAVInnerScrollRect", "content": p + "/Viewport/Content", "viewport": p + "/Viewport",
         "horizontal": False, "vertical": True}], [
        label("Header", rect((0, 1), (1, 1), (-40, 90), (0, -55)), "%s  \u00b7  page %d of 3" % (title, index + 1), 44,
              GOLD, shrink=True),
        obj("Viewport", stretch(16, 16, 16, 100), [image(color="#00000030"), {"type": "RectMask2D"}], [
            obj("Content", rect((0, 1), (1, 1), (0, 0), (0, 0), (0.5, 1)),
                [{"type": "VerticalLayoutGroup", "spacing": 12, "paddingTop": 10, "paddingBottom": 10,
                  "paddingLeft": 10, "paddingRight": 10}], [
                    obj("Row%d" % i, rect((0, 1), (1, 1), (0, 110), (0, 0), (0.5, 1)),
                        [image("Sprites/UI/panel", "#2C3B60FF")], [
                            label("name", stretch(30, 0, 200, 0), name, 46, WHITE, MIDDLE_LEFT, shrink=True),
                            label("number", rect((1, 0.5), (1, 0.5), (160, 90), (-110, 0)), "#%d" % (i + 1), 40,
                                  SOFT, MIDDLE_RIGHT)],
                        tag="UI")
                    for i, name in enumerate(rows)])], tag="UI"),
    ], tag="UI")


def lists_tab():
    pages = TABBAR + "/ListsTab/Panel/Pages"
    return tab_view("ListsTab", [{"type": "KAVBaseView"}], [
        tab_panel([
            heading("Nested lists"),
            body("Explain", "Swipe sideways between pages, up and down within one: each list takes the drags "
                            "along its own axis.", -150, 140, 40),
            obj("Pages", stretch(30, 60, 30, 300), [
                {"type": "ScrollRect", "content": pages + "/Viewport/Content", "viewport": pages + "/Viewport",
                 "horizontal": True, "vertical": False}], [
                obj("Viewport", stretch(), [image(color="#00000000"), {"type": "RectMask2D"}], [
                    obj("Content", rect((0, 0), (0, 1), (3 * 940, 0), (0, 0), (0, 0.5)), [], [
                        list_page(pages + "/Viewport/Content", i, title, rows) for i, (title, rows) in enumerate(LISTS)])],
                    tag="UI")], tag="UI"),
        ])])


def backgrounds_tab():
    # See-through: the backgrounds stand in the world behind it, made when the tab opens.
    return tab_view("BackgroundsTab", [{"type": "KAVBaseView"},
                                       {"type": "GalleryBackgroundsTab", "backgrounds": "@Templates/GalleryBackgrounds"}], [
        obj("Caption", rect((0, 0), (1, 0), (-80, 130), (0, 100)), [image("Sprites/UI/panel", "#18223AD0", raycast=False)], [
            label("text", stretch(20, 10, 20, 10), "Scrolling backgrounds, in the world behind a see-through tab", 38,
                  WHITE)])])


def network_tab():
    n = TABBAR + "/NetworkTab"
    p = n + "/Panel"
    return tab_view("NetworkTab", [
        {"type": "KAVBaseView"},
        {"type": "GalleryNetworkTab", "url": DOWNLOAD, "btn_Download": p + "/btn_Download",
         "txt_Url": p + "/UrlBox/txt_Url"}], [
        tab_panel([
            heading("Network loader"),
            body("Explain", "Download fetches a text by its URL. The toast says it is downloading, then shows the "
                            "text's first line, or what went wrong.", -160, 240),
            obj("UrlBox", rect((0, 0.5), (1, 0.5), (-100, 230), (0, 20)), [image("Sprites/UI/panel", "#0E1428FF")], [
                label("caption", rect((0, 1), (1, 1), (-40, 60), (0, -45)), "URL", 36, GOLD, MIDDLE_LEFT),
                label("txt_Url", stretch(24, 16, 24, 80), DOWNLOAD, 38, WHITE, MIDDLE_LEFT)]),
            button(p, "btn_Download", rect((0.5, 0), (0.5, 0), (460, 150), (0, 130)), "Download", color=GREEN),
        ])])


def top_bar():
    t = TABBAR + "/TopBar"
    return obj("TopBar", rect((0, 1), (1, 1), (0, TOP_BAR), (0, 0), (0.5, 1)), [image("Sprites/UI/bar_top", PANEL)], [
        label("Title", rect((0, 0.5), (0, 0.5), (620, 110), (350, -10)), "Toolkit gallery", 64, GOLD, MIDDLE_LEFT),
        obj("Diamonds", rect((1, 0.5), (1, 0.5), (330, 110), (-205, -10)), [
            image("Sprites/UI/pill", "#0E1428FF", raycast=False),
            {"type": "GalleryDiamondCounter", "txt_Diamonds": t + "/Diamonds/txt_Diamonds"}], [
            obj("icon", rect((0, 0.5), (0, 0.5), (84, 84), (62, 0)), [image(DIAMOND, raycast=False, preserveAspect=True)]),
            label("txt_Diamonds", rect((0, 0.5), (1, 0.5), (-140, 90), (40, 0)), "10", 56, WHITE, MIDDLE_RIGHT, shrink=True)]),
    ], tag="UI")


def tab_buttons():
    b = TABBAR + "/TabButtons"
    width = 1080 / len(TABS)
    return obj("TabButtons", rect((0, 0), (1, 0), (0, TAB_BAR), (0, 0), (0.5, 0)), [image("Sprites/UI/bar_bottom", PANEL)], [
        obj("tab_" + name, rect((0, 0.5), (0, 0.5), (width - 16, 160), (width * (i + 0.5), 0)), [
            image("Sprites/UI/button", TAB_NORMAL),
            {"type": "KAVButton", "scaleObject": b + "/tab_" + name},
            {"type": "KAVTabbarButton", "tabbar": TABBAR, "index": i}], [
            label("caption", stretch(10, 8, 10, 8), CAPTIONS.get(name, name), 40, shrink=True)], tag="UI")
        for i, (name, _) in enumerate(TABS)], tag="UI")


def tabbar():
    return obj("Tabbar", stretch(), [
        {"type": "GalleryTabbarView", "tabContent": TABBAR + "/TabContent",
         "tabbarItems": [{"title": title, "content": TABBAR + "/" + view} for title, view in TABS],
         "tabImages": [TABBAR + "/TabButtons/tab_" + title for title, _ in TABS],
         "color_TabSelected": BUTTON, "color_TabNormal": TAB_NORMAL},
        {"type": "CanvasGroup"}], [
        obj("TabContent", stretch(0, TAB_BAR, 0, TOP_BAR), [{"type": "KAVBaseView"}]),
        wheel_tab(), daily_tab(), lists_tab(), backgrounds_tab(), network_tab(),
        # After the content, so that they are drawn over whatever a tab opens.
        top_bar(), tab_buttons(),
    ])


def toast():
    t = "ToastCanvas/Toast"
    box = t + "/Panel/Box"

    def stage(name, color, glyph):
        return obj(name, rect((0.5, 1), (0.5, 1), (150, 150), (0, -125)), [image("Sprites/Gallery/disc", color, raycast=False)],
                   [label("glyph", stretch(), glyph, 84, "#10142AFF")], active=False)

    return obj("ToastCanvas", rect((0, 0), (0, 0), (0, 0)), [{"type": "Canvas", "renderMode": 0, "sortingOrder": 10}], [
        obj("Toast", stretch(), [
            {"type": "KAVNotification", "Notification": t + "/Panel", "Loading": box + "/Loading",
             "Success": box + "/Success", "Fail": box + "/Fail", "CloseButton": box + "/CloseButton",
             "OkButton": box + "/OkButton", "messageText": box + "/messageText"}], [
            # Over the whole screen while shown: the toast takes every tap until it is closed.
            obj("Panel", stretch(), [image(color=DIM)], [
                obj("Box", rect((0.5, 0.5), (0.5, 0.5), (900, 660)), [image(color="#1E2A4AFF")], [
                    stage("Loading", GOLD, "\u2026"), stage("Success", GREEN, "\u2713"), stage("Fail", "#E0505AFF", "\u2715"),
                    label("messageText", rect((0.5, 0.5), (0.5, 0.5), (820, 250), (0, 10)), "", 44, WHITE),
                    button(box, "CloseButton", rect((0.5, 0), (0.5, 0), (360, 130), (-200, 100)), "Close", color=SLATE,
                           kind="Button"),
                    button(box, "OkButton", rect((0.5, 0), (0.5, 0), (360, 130), (200, 100)), "OK", color=GREEN,
                           kind="Button"),
                ], tag="UI")], tag="UI", active=False)])])


def scene():
    return {"objects": [
        {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
         "components": [{"type": "Camera", "orthographicSize": 9.6}]},
        {"name": "Pool", "components": [{"type": "KAVPoolingGameManager"}]},
        {"name": "InitView", "components": [{"type": "KAVInitView", "ViewInfoSystem": "@Views/GalleryViewInfoSystem"}]},
        {"name": "GameData", "components": [{"type": "KAVGameDataManager"}]},
        {"name": "LuckyWheel", "components": [{"type": "KAVLuckyWheelManager", "timeIntervalCountDown": 300}]},
        {"name": "DailyReward", "components": [{"type": "KAVDailyRewardManager"}]},
        # The portrait field in the world, as in the game scene; the backgrounds tab's layers
        # stand in front of it.
        {"name": "Backdrop", "transform": {"position": [0, 0, 10], "scale": [4, 4, 1]},
         "components": [{"type": "SpriteRenderer", "sprite": "Sprites/Backgrounds/bg_normal", "sortingOrder": -10}]},
        obj("Canvas", rect((0, 0), (0, 0), (0, 0)), [{"type": "Canvas", "renderMode": 0}], [
            obj("GalleryWindow", stretch(), [{"type": "GalleryWindow", "level": 0, "firstView": TABBAR}], [tabbar()])]),
        toast(),
        {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
    ]}


# ---------------------------------------------------------------- views the tabs open

def demo_view1():
    n = "DemoView1"
    p = n + "/Panel"
    return {"object": obj(n, stretch(), [
        image(color="#0B1020FF"),  # covers the DemoView2 it opens on
        {"type": n, "btn_Next": p + "/btn_Next"},
        {"type": "GalleryBackButton", "btn_Back": p + "/btn_Back", "view": n},
        {"type": "CanvasGroup"}], [
        tab_panel([
            heading("DemoView1"),
            body("Explain", "Opened by the DemoView2's Next, on top of it. Back closes it; Next opens the lucky "
                            "wheel popup on top of this one.", -160, 240),
            obj("Preview", rect((0.5, 0.5), (0.5, 0.5), (480, 480), (0, -20)),
                [image("Sprites/Gallery/wheel", raycast=False, preserveAspect=True)]),
            button(p, "btn_Back", rect((0.5, 0), (0.5, 0), (380, 150), (-220, 130)), "Back", color=SLATE),
            button(p, "btn_Next", rect((0.5, 0), (0.5, 0), (380, 150), (220, 130)), "Open wheel"),
        ])], tag="UI")}


def wheel_popup():
    n = "KAVPickerWheelPopUp"
    w = n + "/Wheel"
    size, centre = 760, 130
    radius = size / 2
    return {"object": obj(n, stretch(), [
        image(color="#141C30FF"),  # opaque: covers the DemoView1 it opens on
        {"type": n, "PickerWheelItemInfos": [{"NameItem": name, "Icon": DIAMOND, "Amount": amount} for name, amount in PRIZES],
         "PickerWheelItemSample": w + "/Slot", "LineSample": w + "/Line", "PickerWheelTrans": w, "RotateTime": 3,
         "winText": n + "/winText", "buttonFreeSpin": n + "/buttonFreeSpin",
         "freeSpinText": n + "/buttonFreeSpin/freeSpinText", "buttonAdsSpin": n + "/buttonAdsSpin"},
        {"type": "GalleryWheel", "popup": n, "btn_AdsSpin": n + "/buttonAdsSpin"},
        {"type": "GalleryBackButton", "btn_Back": n + "/btn_Back", "view": n},
        {"type": "CanvasGroup"}], [
        # The first child turns; the wheel's lines and prize slots are made under it.
        obj("Wheel", rect((0.5, 0.5), (0.5, 0.5), (size, size), (0, centre)),
            [image("Sprites/Gallery/wheel", raycast=False)], [
                # A line (from the hub to the rim, where two sectors meet) and a slot each cover the whole
                # disc, so that turning one turns it about the wheel's centre; at 0 degrees both
                # point up, at the pointer.
                obj("Line", stretch(), [], [
                    obj("bar", rect((0.5, 0.5), (0.5, 0.5), (6, radius - 90), (0, radius / 2 + 25)),
                        [image(color="#FFF4DCC0", raycast=False)])]),
                obj("Slot", stretch(), [{"type": "KAVPickerWheelItem", "ItemImage": w + "/Slot/icon",
                                         "AmountText": w + "/Slot/amount"}], [
                    obj("icon", rect((0.5, 0.5), (0.5, 0.5), (84, 84), (0, radius - 100)),
                        [image(DIAMOND, raycast=False, preserveAspect=True)]),
                    label("amount", rect((0.5, 0.5), (0.5, 0.5), (150, 70), (0, radius - 180)), "0", 50, WHITE)]),
            ]),
        obj("Pointer", rect((0.5, 0.5), (0.5, 0.5), (110, 110), (0, centre + radius + 20)),
            [image("Sprites/Gallery/pointer", raycast=False, preserveAspect=True)]),
        label("Title", rect((0.5, 1), (0.5, 1), (560, 110), (60, -70)), "Lucky wheel", 64, GOLD),
        button(n, "btn_Back", rect((0, 1), (0, 1), (200, 100), (140, -70)), "Back", color=SLATE, size=44),
        label("winText", rect((0.5, 0.5), (0.5, 0.5), (900, 90), (0, centre - radius - 70)), "Spin to win diamonds", 50,
              WHITE),
        button(n, "buttonFreeSpin", rect((0.5, 0), (0.5, 0), (520, 140), (0, 250)), None, color=GREEN,
               children=[label("freeSpinText", stretch(8, 8, 8, 8), "Spin", 58)]),
        button(n, "buttonAdsSpin", rect((0.5, 0), (0.5, 0), (520, 120), (0, 100)), "Spin again", color=BUTTON,
               size=48),
    ], tag="UI")}


def daily_data():
    return {"object": {"name": "GalleryDailyReward", "components": [
        {"type": "KAVDailyRewardDataSystem", "DailyRewardsDatas": [
            {"Day": day, "RewardName": "%d diamonds" % amount, "Icon": DIAMOND, "Amount": amount}
            for day, amount in enumerate(DAILY)]}]}}


def write_all(root, write, registry):
    write(os.path.join(root, "Scenes", "Gallery.json"), scene())
    write(os.path.join(root, "Views", "DemoView1.json"), demo_view1())
    write(os.path.join(root, "Views", "KAVPickerWheelPopUp.json"), wheel_popup())
    write(os.path.join(root, "Views", "GalleryViewInfoSystem.json"),
          registry("GalleryViewInfoSystem", ["DemoView1", "KAVPickerWheelPopUp"]))
    write(os.path.join(root, "Data", "GalleryDailyReward.json"), daily_data())
    with open(os.path.join(root, DOWNLOAD), "w") as f:
        f.write("Hello from the bundled file: this line came through the network loader.\n"
                "Only the first line of a download shows on the toast.\n")
