"""quorvel-train against tiny synthetic datasets: the models it writes load in
the app, bad datasets fail with one clear line and leave no file, and a seed
gives the same model.

Run by CTest with QUORVEL_TRAIN (the program), QUORVEL_PROBE (train_model_probe)
and QUORVEL_CHECK (quorvel-model-check) set; `python3 -m unittest` picks the
case class named on the command line."""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from unittest import mock

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import synthetic_datasets as synthetic  # noqa: E402

TRAIN = os.environ["QUORVEL_TRAIN"]
PROBE = os.environ["QUORVEL_PROBE"]
CHECK = os.environ["QUORVEL_CHECK"]

# Small and quick: each run costs a few seconds of one CPU.
QUICK = {
    "classifier": ["--iterations", "12", "--input-size", "32", "--threads", "1"],
    "detector": ["--iterations", "60", "--input-size", "64", "--threads", "1"],
    "strategy": ["--iterations", "20", "--threads", "1"],
}


def train(command, dataset, output, *extra, env=None):
    return subprocess.run([TRAIN, command, dataset, "-o", output, *QUICK[command], *extra],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env, timeout=120)


def load_program():
    """quorvel-train as a module, to reach its parts."""
    import importlib.machinery
    import importlib.util

    loader = importlib.machinery.SourceFileLoader("quorvel_train", TRAIN)
    program = importlib.util.module_from_spec(importlib.util.spec_from_loader("quorvel_train", loader))
    loader.exec_module(program)
    return program


def probe(*args):
    result = subprocess.run([PROBE, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=60)
    return result.returncode, result.stdout.splitlines(), result.stderr


def overlap(a, b):
    """Intersection over union of two boxes given as centre x, centre y, width, height."""
    sides = [max(0.0, min(a[k] + a[k + 2] / 2, b[k] + b[k + 2] / 2) - max(a[k] - a[k + 2] / 2, b[k] - b[k + 2] / 2))
             for k in (0, 1)]
    inter = sides[0] * sides[1]
    union = a[2] * a[3] + b[2] * b[3] - inter
    return inter / union if union > 0 else 0.0


class Workspace(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="quorvel-train-test-")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        self.models = os.path.join(self.root, "models")
        os.mkdir(self.models)

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def assertTrained(self, result, model, kind):
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(subprocess.run([CHECK, kind, model], stdout=subprocess.PIPE).returncode, 0)
        self.assertEqual(sorted(os.listdir(self.models)), [os.path.basename(model)],
                         "only the model, no temporary file, is left")


class TrainedModelsLoad(Workspace):
    """Each command writes a model that the app's loaders read as trained."""

    def test_classifier_reads_unseen_crops(self):
        dataset = synthetic.classifier_export(self.path("CardsDataset"))
        model = os.path.join(self.models, "cards.onnx")
        result = train("classifier", dataset, model)
        self.assertTrained(result, model, "classifier")
        self.assertIn("validation accuracy", result.stdout)
        self.assertIn("Validation results per class", result.stdout)
        self.assertIn("time left", result.stdout)

        # Crops of another seed, as the app cuts them: the labels come out right.
        unseen = synthetic.classifier_export(self.path("Unseen"), per_class=(0, 2), seed=99)
        images, expected = [], []
        for label in synthetic.CLASSES:
            folder = os.path.join(unseen, "Validation", label)
            for name in sorted(os.listdir(folder)):
                images.append(os.path.join(folder, name))
                expected.append(label)
        status, lines, error = probe("classifier", model, *images)
        self.assertEqual(status, 0, error)
        self.assertEqual(lines, expected)

    def test_classifier_reads_a_card_by_its_rank_and_suit(self):
        """A deck's 2 looks alike in spades and in hearts: the classifier learns a rank from the crops of all its
        suits and a suit from those of all its ranks. How much surer it is of a 2 than of a 4 is then the same
        whatever the suit, as is how much surer of hearts than of spades whatever the rank."""
        import torch

        program = load_program()
        torch.manual_seed(0)
        network = program.classifier_network(torch, ["2h", "2s", "4h", "4s", "back"]).eval()
        with torch.no_grad():
            scores = network(torch.rand(8, 3, 64, 48))  # before the softmax: log-odds
        self.assertTrue(torch.allclose(scores[:, 0] - scores[:, 2], scores[:, 1] - scores[:, 3], atol=1e-5), scores)
        self.assertTrue(torch.allclose(scores[:, 0] - scores[:, 1], scores[:, 2] - scores[:, 3], atol=1e-5), scores)

    def test_board_detector_finds_cards_and_pot(self):
        annotations = synthetic.detection_export(self.path("dataset"), pictures=12)
        model = os.path.join(self.models, "board.onnx")
        result = train("detector", annotations, model, "--iterations", "150")
        self.assertTrained(result, model, "detector")
        self.assertRegex(result.stdout, r"card +recall")
        self.assertRegex(result.stdout, r"pot +recall")

        with open(annotations) as stream:
            entry = json.load(stream)[0]
        picture = self.path("dataset", entry["image"])
        status, lines, error = probe("detector", model, picture)
        self.assertEqual(status, 0, error)
        labels = sorted(line.split()[0] for line in lines)
        self.assertEqual(labels.count("pot"), 1, lines)
        self.assertGreaterEqual(labels.count("card"), 2, lines)

        # The boxes lie where the pictured objects are, as fractions of the picture.
        with Image.open(picture) as image:
            width, height = image.size
        truth = [("pot" if a["label"] == "pot" else "card",
                  [a["coordinates"][k] / side for k, side in (("x", width), ("y", height), ("width", width),
                                                               ("height", height))])
                 for a in entry["annotations"]]
        found = [(line.split()[0], [float(v) for v in line.split()[1:5]]) for line in lines]
        placed = [label for label, box in found
                  if any(label == other and overlap(box, where) >= 0.3 for other, where in truth)]
        self.assertIn("pot", placed, lines)
        self.assertGreaterEqual(placed.count("card"), 2, lines)

    def test_detector_learns_other_felt_hues(self):
        """A detector's training pictures come in other hues than the felt they were saved on, not only lighter
        or darker: on a green felt the red and blue channels move apart from the green by other shares."""
        import torch

        program = load_program()
        felts = []
        augment = program.augment_batch

        def recorded(*args, **kwargs):
            images, placements = augment(*args, **kwargs)
            felts.append(images[:, :, 1, 1])  # a felt pixel of every picture
            return images, placements

        program.augment_batch = recorded
        annotations = synthetic.detection_export(self.path("dataset"), pictures=12)
        model = os.path.join(self.models, "board.onnx")
        with mock.patch.dict(os.environ, {"QUORVEL_MODEL_CHECK": CHECK}):
            self.assertEqual(program.main(["detector", annotations, "-o", model, *QUICK["detector"],
                                           "--iterations", "4"]), 0)
        red, green, blue = torch.cat(felts).unbind(1)
        shares = (red - blue) / (green - blue)  # (20 − 40) / (90 − 40) on the saved felt
        self.assertGreater((shares.max() - shares.min()).item(), 0.8)

    def test_detector_learns_other_sizes_and_places(self):
        """With --zoom a detector also sees its pictures closer or farther, along either axis on its own: the cards come
        larger and smaller, of other shapes and in other places, and every box learnt still lies on its card
        (white) with the felt just beyond its edges. The saved cards are all 25 × 35 pixels of 200 × 64."""
        import torch

        program = load_program()
        pictures, boxes = [], []
        augment, targets = program.augment_batch, program.grid_targets

        def recorded_pictures(*args, **kwargs):
            images, placements = augment(*args, **kwargs)
            pictures.extend(images)
            return images, placements

        def recorded_boxes(torch_module, picture_boxes, *args):
            boxes.append([box for box in picture_boxes if box[0] == 0])  # class 0: the cards
            return targets(torch_module, picture_boxes, *args)

        program.augment_batch, program.grid_targets = recorded_pictures, recorded_boxes
        annotations = synthetic.detection_export(self.path("dataset"), pictures=12)
        model = os.path.join(self.models, "board.onnx")
        with mock.patch.dict(os.environ, {"QUORVEL_MODEL_CHECK": CHECK}):
            self.assertEqual(program.main(["detector", annotations, "-o", model, "--iterations", "4",
                                           "--input-size", "128", "--threads", "1", "--augment", "none",
                                           "--zoom", "0.3"]), 0)
        cards = boxes[-len(pictures):]  # the collision count before training sees the boxes too
        self.assertEqual(len(cards), len(pictures))

        def brightness(picture, x, y):
            return picture[:, int(y * 128), int(x * 128)].mean().item()

        widths, shapes = [], []
        for picture, picture_cards in zip(pictures, cards):
            for _, cx, cy, w, h in picture_cards:
                widths.append(w)
                shapes.append(w / h)
                self.assertTrue(0 <= cx - w / 2 and cx + w / 2 <= 1 and 0 <= cy - h / 2 and cy + h / 2 <= 1,
                                "a card cut by the edge")
                # Inside: between the card's edge and the mark at its centre. Beyond: the felt.
                for dx, dy in ((-0.35, 0), (0.35, 0), (0, -0.4), (0, 0.4)):
                    self.assertGreater(brightness(picture, cx + dx * w, cy + dy * h), 0.9, (cx, cy, w, h))
                for dx, dy in ((-0.6, 0), (0.6, 0), (0, 0.65)):
                    if 0 <= cx + dx * w < 1 and 0 <= cy + dy * h < 1:
                        self.assertLess(brightness(picture, cx + dx * w, cy + dy * h), 0.4, (cx, cy, w, h))
        self.assertLess(min(widths), 0.9 * 25 / 200)
        self.assertGreater(max(widths), 1.05 * 25 / 200)
        self.assertGreater(max(shapes) / min(shapes), 1.1)

    def test_player_zones_keep_their_labels(self):
        """Card slots become one "card" class; name, stack and bet stay; the description is set."""
        import onnx

        annotations = synthetic.player_zones_export(self.path("dataset"))
        model = os.path.join(self.models, "players.onnx")
        result = train("detector", annotations, model, "--iterations", "2", "--version", "7.2")
        self.assertTrained(result, model, "detector")
        self.assertRegex(result.stdout, r"stack +recall")
        description = {p.key: p.value for p in onnx.load(model).metadata_props}
        self.assertEqual(json.loads(description["classLabels"]), ["card", "bet", "name", "stack"])
        self.assertEqual(description["versionString"], "7.2")

    def test_one_box_of_a_label_held_once_per_picture(self):
        """Of a label no picture holds twice (name, stack, bet, pot) only the surest box stays, judged among
        the boxes that carry that label; card boxes all stay. Cells as (row, column): (card, name, stack)."""
        import torch
        import torch.nn.functional as F

        program = load_program()
        cases = {
            "two names, the surer stays": ({(0, 0): (0, .6, 0), (2, 1): (0, .9, .1)}, {(2, 1)}),
            "cards all stay": ({(0, 0): (.9, 0, 0), (0, 1): (.5, .1, 0), (3, 3): (.45, .4, 0)},
                               {(0, 0), (0, 1), (3, 3)}),
            "a stack's second guess does not beat a name": ({(1, 1): (0, .48, .5), (3, 3): (0, .3, 0)},
                                                           {(1, 1), (3, 3)}),
            "one of each label": ({(0, 2): (0, .8, .1), (1, 2): (0, .1, .7), (2, 2): (0, .05, .6),
                                   (3, 0): (.9, 0, 0)}, {(0, 2), (1, 2), (3, 0)}),
            "equally sure boxes both stay": ({(0, 0): (0, .7, 0), (3, 3): (0, .7, 0)}, {(0, 0), (3, 3)}),
        }
        grid = 4
        kernels = program.surest_kernels(torch, 3, grid, [1, 2])
        for case, (cells, kept) in cases.items():
            with self.subTest(case):
                confidence = torch.zeros(1, 3, grid, grid)
                for (row, column), values in cells.items():
                    confidence[0, :, row, column] = torch.tensor(values)
                keep = program.only_surest(F, kernels, confidence, 3, grid)[0, 0]
                self.assertEqual({cell for cell in cells if keep[cell].item() > 0.5}, kept)
                for cell in cells:
                    self.assertIn(round(keep[cell].item(), 3), (0.0, 1.0))

    def test_strategy_advises_from_the_csv(self):
        csv_path = synthetic.strategy_csv(self.path("strategy.csv"), rows=90)
        model = os.path.join(self.models, "strategy.json")
        result = train("strategy", csv_path, model, "--iterations", "30")
        self.assertTrained(result, model, "strategy")
        hand = ["street=0", "players_active=4", "pot_bb=1.5", "eff_stack_bb=50", "suit1=0", "suit2=1",
                "is_suited=0"]
        status, lines, error = probe("strategy", model, *hand, "rank1=9", "rank2=9", "is_pair=1")
        self.assertEqual(status, 0, error)
        self.assertEqual(lines, ["call,fold,raise", "raise"])
        status, lines, error = probe("strategy", model, *hand, "rank1=2", "rank2=7", "is_pair=0")
        self.assertEqual(lines, ["call,fold,raise", "fold"])
        with open(model) as stream:
            self.assertIn('"versionString":"1.0"', stream.read().replace(" ", ""))


class BadDatasets(Workspace):
    """A dataset or output the program cannot use: exit 1, one line naming the problem, no model file."""

    def make_case(self, case):
        """(command, dataset, output, expected words of the error)."""
        models = self.models
        onnx_out = os.path.join(models, "model.onnx")
        if case == "no Training folder":
            os.mkdir(self.path("empty"))
            return "classifier", self.path("empty"), onnx_out, "has no Training folder"
        if case == "no class folders":
            os.makedirs(self.path("export", "Training"))
            return "classifier", self.path("export"), onnx_out, "has no class folders"
        if case == "class without examples":
            root = synthetic.classifier_export(self.path("export"))
            os.makedirs(os.path.join(root, "Training", "Qd"))
            return "classifier", root, onnx_out, "class \"Qd\" has no examples"
        if case == "class only in Validation":
            root = synthetic.classifier_export(self.path("export"))
            os.makedirs(os.path.join(root, "Validation", "2c"))
            return "classifier", root, onnx_out, "class \"2c\" has no examples"
        if case == "one class only":
            root = synthetic.classifier_export(self.path("export"), labels={"Ah": None})
            return "classifier", root, onnx_out, "at least two"
        if case == "broken picture":
            root = synthetic.classifier_export(self.path("export"))
            with open(os.path.join(root, "Training", "Ah", "Ah_0.png"), "wb") as stream:
                stream.write(b"\x89PNG\r\n\x1a\n not really")
            return "classifier", root, onnx_out, "cannot read picture"
        if case == "detection file not JSON":
            os.makedirs(self.path("d", "annotations"))
            with open(self.path("d", "annotations", "board_cards.json"), "w") as stream:
                stream.write("[{\"image\": ")
            return "detector", self.path("d", "annotations", "board_cards.json"), onnx_out, "not a JSON annotation file"
        if case == "detection file empty array":
            os.makedirs(self.path("d", "annotations"))
            with open(self.path("d", "annotations", "board_cards.json"), "w") as stream:
                stream.write("[]")
            return "detector", self.path("d", "annotations", "board_cards.json"), onnx_out, "holds no pictures"
        if case == "detection picture outside the folder":
            annotations = synthetic.detection_export(self.path("d"), pictures=2)
            with open(annotations, "w") as stream:
                json.dump([{"image": "../secret.png", "annotations": []}], stream)
            return "detector", annotations, onnx_out, "is not a file name"
        if case == "detection box without size":
            annotations = synthetic.detection_export(self.path("d"), pictures=2)
            with open(annotations) as stream:
                entries = json.load(stream)
            entries[1]["annotations"][0]["coordinates"]["width"] = 0
            with open(annotations, "w") as stream:
                json.dump(entries, stream)
            return "detector", annotations, onnx_out, "entry 2: a box of \"board1\" has no size"
        if case == "detection picture missing":
            annotations = synthetic.detection_export(self.path("d"), pictures=2)
            os.unlink(self.path("d", "board_12-00-01.png"))
            return "detector", annotations, onnx_out, "board_12-00-01.png"
        if case == "strategy CSV empty":
            open(self.path("s.csv"), "w").close()
            return "strategy", self.path("s.csv"), os.path.join(models, "s.json"), "is empty"
        if case == "strategy unknown column":
            with open(self.path("s.csv"), "w") as stream:
                stream.write("action,street,hero_seat\ncall,flop,3\nfold,river,2\n")
            return "strategy", self.path("s.csv"), os.path.join(models, "s.json"), "\"hero_seat\" is not one of"
        if case == "strategy bad rank":
            path = synthetic.strategy_csv(self.path("s.csv"), rows=10)
            with open(path, "a") as stream:
                stream.write("call,flop,3,2,40,X,K,s,h,0,0" + "," * 10 + "\n")
            return "strategy", path, os.path.join(models, "s.json"), "line 12, column rank1: \"X\" is not a rank"
        if case == "strategy short row":
            path = synthetic.strategy_csv(self.path("s.csv"), rows=10)
            with open(path, "a") as stream:
                stream.write("call,flop,3\n")
            return "strategy", path, os.path.join(models, "s.json"), "line 12: 3 cells where the header has 21"
        if case == "output folder missing":
            root = synthetic.classifier_export(self.path("export"))
            return "classifier", root, os.path.join(models, "nowhere", "m.onnx"), "does not exist"
        if case == "output of the wrong kind":
            path = synthetic.strategy_csv(self.path("s.csv"), rows=10)
            return "strategy", path, os.path.join(models, "s.onnx"), "must be a .json or .ubj file"
        if case == "output folder read-only":
            root = synthetic.classifier_export(self.path("export"))
            os.chmod(models, 0o555)
            self.addCleanup(os.chmod, models, 0o755)
            return "classifier", root, onnx_out, "no write access to the output folder"
        raise AssertionError(case)

    CASES = ["no Training folder", "no class folders", "class without examples", "class only in Validation",
             "one class only", "broken picture", "detection file not JSON", "detection file empty array",
             "detection picture outside the folder", "detection box without size", "detection picture missing",
             "strategy CSV empty", "strategy unknown column", "strategy bad rank", "strategy short row",
             "output folder missing", "output of the wrong kind", "output folder read-only"]

    def test_cases(self):
        for case in self.CASES:
            with self.subTest(case=case):
                if case == "output folder read-only" and os.geteuid() == 0:
                    continue  # root writes anywhere
                self.setUp()
                command, dataset, output, words = self.make_case(case)
                result = train(command, dataset, output)
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                lines = result.stderr.strip().splitlines()
                self.assertEqual(len(lines), 1, result.stderr)
                self.assertTrue(lines[0].startswith("quorvel-train: error: "), lines[0])
                self.assertIn(words, lines[0])
                self.assertEqual(os.listdir(self.models), [])

    def test_model_refused_by_the_check_leaves_the_old_model(self):
        """A model the check refuses is removed, and the previous model stays as it was."""
        root = synthetic.classifier_export(self.path("export"))
        model = os.path.join(self.models, "cards.onnx")
        with open(model, "wb") as stream:
            stream.write(b"the previous model")
        refusing = self.path("refusing-check")
        with open(refusing, "w") as stream:
            stream.write("#!/bin/sh\necho 'OpenCV cannot load the model: no'\nexit 1\n")
        os.chmod(refusing, 0o755)
        result = train("classifier", root, model, "--iterations", "1",
                       env={**os.environ, "QUORVEL_MODEL_CHECK": refusing})
        self.assertEqual(result.returncode, 1)
        self.assertIn("does not pass quorvel-model-check: OpenCV cannot load the model: no", result.stderr)
        self.assertEqual(os.listdir(self.models), ["cards.onnx"])
        with open(model, "rb") as stream:
            self.assertEqual(stream.read(), b"the previous model")

    def test_stopped_run_leaves_no_file(self):
        """Ctrl+C while the model is being checked: the half-done file goes, nothing is installed."""
        root = synthetic.classifier_export(self.path("export"))
        started = self.path("check-started")
        slow = self.path("slow-check")
        with open(slow, "w") as stream:
            stream.write(f"#!/bin/sh\ntouch '{started}'\nsleep 30\n")
        os.chmod(slow, 0o755)
        process = subprocess.Popen([TRAIN, "classifier", root, "-o", os.path.join(self.models, "cards.onnx"),
                                    *QUICK["classifier"], "--iterations", "1"],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                                   env={**os.environ, "QUORVEL_MODEL_CHECK": slow})
        deadline = time.monotonic() + 90
        while not os.path.exists(started) and process.poll() is None and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertTrue(os.path.exists(started), "the check never started")
        self.assertEqual(len(os.listdir(self.models)), 1, "the model waits in a temporary file")
        process.send_signal(signal.SIGINT)
        _, error = process.communicate(timeout=60)
        self.assertEqual(process.returncode, 130, error)
        self.assertIn("no model written", error)
        self.assertEqual(os.listdir(self.models), [])


class InputAsTheAppFeedsIt(Workspace):
    """A model learns from the very values the app feeds it for the same picture: the classifier's
    centre cut (sized as the app rounds it) and the detectors' whole picture, scaled as the app
    scales, in the app's colour order and range. Noise pictures, so that every pixel counts."""

    # (how the picture is taken, input width × height, picture width × height)
    ROWS = [
        ("centre", (48, 64), (101, 151)),  # a card crop, shrunk
        ("centre", (48, 64), (56, 55)),    # a squat box: its sides are cut
        ("centre", (48, 64), (13, 90)),    # a strip of an overlapped card: top and bottom cut
        ("centre", (48, 64), (40, 30)),    # a cut 22.5 pixels wide: halves round up, not to even
        ("centre", (48, 64), (30, 14)),    # likewise 10.5, and enlarged
        ("centre", (32, 32), (75, 41)),
        ("whole", (64, 64), (301, 203)),   # a table shrunk to a detector's input
        ("whole", (64, 64), (37, 50)),
    ]

    def test_rows(self):
        import random
        program = load_program()
        import torch
        noise = random.Random(7)
        for index, (resize, input_size, size) in enumerate(self.ROWS):
            with self.subTest(resize=resize, input=input_size, picture=size):
                path = self.path(f"picture{index}.png")
                Image.frombytes("RGB", size, bytes(noise.randrange(256) for _ in range(size[0] * size[1] * 3))
                                ).save(path)
                status, lines, error = probe("input", resize, "%dx%d" % input_size, path)
                self.assertEqual(status, 0, error)
                app = torch.tensor([float(value) for value in lines[0].split()], dtype=torch.float32)
                trainer = program.app_input(torch, program.load_rgb(path), *input_size,
                                            centre_cut=resize == "centre")
                self.assertEqual(tuple(trainer.shape), (3, input_size[1], input_size[0]))
                self.assertEqual(trainer.dtype, torch.uint8)
                # The trainer feeds the network its bytes over 255; the app multiplies by 1/255,
                # which may differ in the last bit of a float, far below one step of a byte.
                fed = trainer.flatten().float() / 255.0
                self.assertEqual(len(app), len(fed))
                differ = ((app - fed).abs() > 1e-6).nonzero().flatten().tolist()
                self.assertEqual(len(differ), 0, f"{len(differ)} of {len(fed)} values differ; the app feeds "
                                                 f"{app[differ[0]] * 255 if differ else ''} / 255 where the trainer "
                                                 f"has {fed[differ[0]] * 255 if differ else ''} / 255")


class SameSeedSameModel(Workspace):
    """A fixed seed gives the same file byte for byte; another seed another model."""

    def test_seeds(self):
        cases = [
            ("classifier", lambda: synthetic.classifier_export(self.path("export")), ".onnx", ["--iterations", "3"]),
            ("detector", lambda: synthetic.detection_export(self.path("d"), pictures=6), ".onnx",
             ["--iterations", "10", "--augment", "blur,exposure,rotate,noise"]),
            ("strategy", lambda: synthetic.strategy_csv(self.path("s.csv"), rows=40), ".json", []),
        ]
        for command, make, suffix, extra in cases:
            with self.subTest(command=command):
                dataset = make()
                contents = {}
                for name, seed in (("a", "7"), ("b", "7"), ("c", "8")):
                    model = os.path.join(self.models, command + name + suffix)
                    result = train(command, dataset, model, "--seed", seed, *extra)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    with open(model, "rb") as stream:
                        contents[name] = stream.read()
                self.assertEqual(contents["a"], contents["b"])
                self.assertNotEqual(contents["a"], contents["c"])


if __name__ == "__main__":
    unittest.main()
