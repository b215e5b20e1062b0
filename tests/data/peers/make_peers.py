# Writes pandas.csv of this folder (Debian bookworm's /usr/bin/python3 3.11.2, pandas 1.5.3):
#   cd tests/data/peers && /usr/bin/python3 make_peers.py
import numpy as np
import pandas as pd

df = pd.DataFrame({
    "name": ["Łódź", "Ελλάδα", "Москва", 'x, "quoted" y', "two\nlines", "東京"],
    "group": ["007", "0012", "1E3", "A", "B", None],
    "value": [1.5, np.nan, -3.0, 2e10, 0.25, 7.0],
})
df.to_csv("pandas.csv", index=False)
