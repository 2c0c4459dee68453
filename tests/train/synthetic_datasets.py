"""Tiny synthetic datasets in the forms quorvel-train reads: a classifier export,
a detection export and a strategy CSV. Deterministic for a given seed."""

import csv
import json
import os
import random

from PIL import Image, ImageDraw

# Three classes a small network tells apart after a few passes: a red heart-ish
# blob, a black bar and a blue card back.
CLASSES = {"Ah": (200, 30, 30), "Ks": (20, 20, 20), "back": (40, 60, 200)}


def card_crop(label, rng, width=30, height=42):
    image = Image.new("RGB", (width, height), (245, 245, 245))
    draw = ImageDraw.Draw(image)
    colour = CLASSES[label]
    jitter = rng.randint(-2, 2)
    if label == "back":
        draw.rectangle([2, 2, width - 3, height - 3], fill=colour)
    elif label == "Ah":
        draw.ellipse([8 + jitter, 12, 22 + jitter, 28], fill=colour)
    else:
        draw.rectangle([13 + jitter, 6, 17 + jitter, height - 6], fill=colour)
    return image


def classifier_export(root, per_class=(8, 3), seed=1, labels=CLASSES):
    """<root>/Training/<label>/*.png and <root>/Validation/<label>/*.png."""
    rng = random.Random(seed)
    for split, count in zip(("Training", "Validation"), per_class):
        for label in labels:
            folder = os.path.join(root, split, label)
            os.makedirs(folder, exist_ok=True)
            for i in range(count):
                card_crop(label, rng).save(os.path.join(folder, f"{label}_{i}.png"))
    return root


def board_picture(rng, width=200, height=64):
    """A board strip: up to five white cards and a dark pot box above them."""
    image = Image.new("RGB", (width, height), (20, 90, 40))
    draw = ImageDraw.Draw(image)
    boxes = []
    cards = rng.randint(3, 5)
    for i in range(cards):
        cx, cy = 22 + i * 34 + rng.randint(-2, 2), 40 + rng.randint(-2, 2)
        draw.rectangle([cx - 12, cy - 17, cx + 12, cy + 17], fill=(250, 250, 250))
        draw.rectangle([cx - 5, cy - 8, cx + 5, cy + 8], fill=(200, 30, 30) if i % 2 else (10, 10, 10))
        boxes.append({"label": f"board{i + 1}", "coordinates": {"x": cx, "y": cy, "width": 25, "height": 35}})
    px = 100 + rng.randint(-20, 20)
    draw.rectangle([px - 24, 3, px + 24, 15], fill=(0, 0, 0))
    draw.text((px - 20, 4), "Pot: 12", fill=(255, 255, 255))
    boxes.append({"label": "pot", "coordinates": {"x": px, "y": 9, "width": 49, "height": 13}})
    return image, boxes


def write_detection_export(root, file_name, pictures, prefix, draw_picture):
    """<root>/<prefix>_12-00-<i>.png and <root>/annotations/<file_name>; returns the JSON's path."""
    os.makedirs(os.path.join(root, "annotations"), exist_ok=True)
    entries = []
    for i in range(pictures):
        image, boxes = draw_picture()
        name = f"{prefix}_12-00-{i:02d}.png"
        image.save(os.path.join(root, name))
        entries.append({"image": name, "annotations": boxes})
    path = os.path.join(root, "annotations", file_name)
    with open(path, "w") as stream:
        json.dump(entries, stream)
    return path


def detection_export(root, pictures=12, seed=2):
    """Board pictures with cards and a pot, as board_cards.json."""
    rng = random.Random(seed)
    return write_detection_export(root, "board_cards.json", pictures, "board", lambda: board_picture(rng))


def player_picture(rng):
    """A player area: two cards above name, stack and bet texts."""
    image = Image.new("RGB", (120, 90), (30, 30, 30))
    draw = ImageDraw.Draw(image)
    boxes = []
    for n, cx in enumerate((40 + rng.randint(-3, 3), 70 + rng.randint(-3, 3)), 1):
        draw.rectangle([cx - 12, 8, cx + 12, 42], fill=(250, 250, 250))
        boxes.append({"label": f"c{n}", "coordinates": {"x": cx, "y": 25, "width": 25, "height": 35}})
    for label, text, y in (("name", "Player1", 55), ("stack", "1,250", 70), ("bet", "40", 84)):
        draw.text((30, y - 5), text, fill=(255, 255, 255))
        boxes.append({"label": label, "coordinates": {"x": 50, "y": y, "width": 44, "height": 10}})
    return image, boxes


def player_zones_export(root, pictures=4, seed=4):
    """Player pictures with card, name, stack and bet boxes, as player_zones.json."""
    rng = random.Random(seed)
    return write_detection_export(root, "player_zones.json", pictures, "player1", lambda: player_picture(rng))


HEADER = ["action", "street", "players_active", "pot_bb", "eff_stack_bb", "rank1", "rank2", "suit1", "suit2",
          "is_suited", "is_pair", "b1_rank", "b1_suit", "b2_rank", "b2_suit", "b3_rank", "b3_suit", "b4_rank",
          "b4_suit", "b5_rank", "b5_suit"]


def strategy_csv(path, rows=60, seed=3):
    """Pairs raise, high cards call, the rest fold: learnable from rank1, rank2 and is_pair."""
    rng = random.Random(seed)
    ranks = "23456789TJQKA"
    with open(path, "w", newline="") as stream:
        writer = csv.writer(stream)
        writer.writerow(HEADER)
        for _ in range(rows):
            r1 = rng.choice(ranks)
            r2 = r1 if rng.random() < 0.3 else rng.choice(ranks)
            s1, s2 = rng.choice("shdc"), rng.choice("shdc")
            action = "raise" if r1 == r2 else ("call" if ranks.index(r1) + ranks.index(r2) > 16 else "fold")
            writer.writerow([action, "preflop", rng.randint(2, 6), "1.5", rng.randint(20, 100), r1, r2, s1, s2,
                             int(s1 == s2), int(r1 == r2)] + [""] * 10)
    return path
