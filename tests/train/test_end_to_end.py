"""The whole path a user takes to card models, small enough for CI: rendered
tables saved as snapshots by the app's dataset writer and labelled from what
was drawn (make_training_set), the Converter's exports, quorvel-train on each
(a few iterations, the three at once), the models installed through the model
slots (install_model), and the live engine reading the cards of tables none of
them has seen (read_tables).

The floors are far below what the bench (bench/train_models_bench) reaches with
full training: they catch a path that is broken (boxes in the wrong frame, a
classifier cut differently from the app, a detector answering twice per card),
not a model that is a little worse.

Run by CTest with QUORVEL_TRAIN and QUORVEL_TOOLS (the folder of
make_training_set, install_model and read_tables) set."""

import os
import shutil
import subprocess
import tempfile
import unittest

TRAIN = os.environ["QUORVEL_TRAIN"]
TOOLS = os.environ["QUORVEL_TOOLS"]

CARDS_FIRST_SEED = 2_000_000_000
TRAINING_TABLES = 100
UNSEEN_FIRST_SEED = CARDS_FIRST_SEED + 500_000
UNSEEN_TABLES = 30


def tool(name):
    return os.path.join(TOOLS, name)


class EndToEnd(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="quorvel-end-to-end-")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)

    def run_tool(self, *args, timeout=300):
        result = subprocess.run(list(args), stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                timeout=timeout)
        self.assertEqual(result.returncode, 0, f"{' '.join(args)}\n{result.stdout}\n{result.stderr}")
        return result.stdout

    def test_trained_models_read_unseen_tables(self):
        made = self.run_tool(tool("make_training_set"), os.path.join(self.root, "dataset"), "--first-seed",
                             str(CARDS_FIRST_SEED), "--count", str(TRAINING_TABLES), "--all-training")
        day = made.strip().splitlines()[-1]
        self.assertIn("board_cards=", made)

        jobs = {
            "Classifier": ["classifier", os.path.join(day, "CardsDataset"), "--input-size", "32x48",
                           "--iterations", "40"],
            "BoardDetector": ["detector", os.path.join(day, "annotations", "board_cards.json"),
                              "--input-size", "128", "--iterations", "260", "--zoom", "0.3"],
            "PlayerDetector": ["detector", os.path.join(day, "annotations", "player_zones.json"),
                               "--input-size", "128", "--iterations", "260"],
        }
        running = {}
        for slot, args in jobs.items():
            output = os.path.join(self.root, slot + ".onnx")
            running[slot] = (output, subprocess.Popen([TRAIN, *args, "-o", output, "--threads", "1"],
                                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True))
        models = os.path.join(self.root, "models")
        for slot, (output, process) in running.items():
            stdout, stderr = process.communicate(timeout=600)
            self.assertEqual(process.returncode, 0, f"{slot}: {stderr}")
            installed = self.run_tool(tool("install_model"), models, slot, output).strip()
            self.assertEqual(os.path.dirname(installed), os.path.join(models, slot))

        report = self.run_tool(tool("read_tables"), models, "--first-seed", str(UNSEEN_FIRST_SEED), "--count",
                               str(UNSEEN_TABLES), "--require", "hole=45,board=35")
        print(report)


if __name__ == "__main__":
    unittest.main()
