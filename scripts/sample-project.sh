#!/usr/bin/env bash
# sample-project.sh BUILD_DIR: prints the path of the sample project, making it when missing:
# a project (from the build's project template) whose connection is a small SQLite database of
# Japanese data, and one query file in the project's query folder.
set -euo pipefail
build="$(cd "$1" && pwd)"
dir="$build/sample"
project="$dir/sample.vqp"
if [ -f "$project" ]; then
  echo "$project"
  exit 0
fi
template="$build/share/quillet/Quillet.mdl"
[ -f "$template" ] || { echo "no project template at $template" >&2; exit 1; }
mkdir -p "$dir/queries"
database="$dir/sample.sqlite"
rm -f "$database"
sqlite3 -bail "$database" <<'SQL'
CREATE TABLE departments (
  department_id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  location TEXT
);
CREATE TABLE employees (
  employee_id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  kana TEXT,
  department_id INTEGER REFERENCES departments(department_id),
  hired_on TEXT,
  salary INTEGER
);
CREATE TABLE orders (
  order_id INTEGER PRIMARY KEY,
  employee_id INTEGER REFERENCES employees(employee_id),
  customer TEXT,
  amount REAL,
  ordered_at TEXT,
  note TEXT
);
INSERT INTO departments VALUES (1, '営業部', '東京'), (2, '開発部', '大阪'), (3, '総務部', '名古屋');
INSERT INTO employees VALUES
  (1, '山田 太郎', 'ヤマダ タロウ', 1, '2015-04-01', 420000),
  (2, '佐藤 花子', 'サトウ ハナコ', 2, '2018-10-01', 380000),
  (3, '鈴木 一郎', 'スズキ イチロウ', 2, '2020-04-01', 350000),
  (4, '高橋 美咲', 'タカハシ ミサキ', 3, '2012-07-15', 450000),
  (5, '田中 健', 'タナカ ケン', 1, '2023-04-01', 300000);
INSERT INTO orders VALUES
  (1, 1, '株式会社さくら', 125000.5, '2026-11-02 10:15:00', '初回注文'),
  (2, 1, '有限会社みどり', 98000, '2026-11-05 14:30:00', NULL),
  (3, 5, '株式会社さくら', 45000, '2026-11-20 09:00:00', '再注文'),
  (4, 5, 'ひかり商事', 310000, '2026-12-01 16:45:00', '大口'),
  (5, 1, 'ひかり商事', 72000, '2026-12-03 11:20:00', NULL);
SQL
cat > "$dir/queries/sample.sql" <<'SQL'
-- 部署ごとの社員と受注金額（Ctrl+E で実行）
SELECT d.name AS 部署, e.name AS 社員, COUNT(o.order_id) AS 受注件数, SUM(o.amount) AS 受注金額
FROM employees e
JOIN departments d ON d.department_id = e.department_id
LEFT JOIN orders o ON o.employee_id = e.employee_id
GROUP BY d.name, e.name
ORDER BY 受注金額 DESC;
SQL
cp "$template" "$project"
chmod 600 "$project"
esc() { printf "%s" "$1" | sed "s/'/''/g"; }
sqlite3 -bail "$project" "INSERT INTO PROJECT_INFO (ProjectID, ProjectDirectory, ConnectionString) VALUES (1, '$(esc "$dir/queries")', 'Provider=SQLite;Data Source=$(esc "$database")');
INSERT INTO PROJECT_FILE (FileNo, FilePath) VALUES (1, '$(esc "$dir/queries/sample.sql")');"
echo "$project"
